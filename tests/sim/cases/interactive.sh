# The reference host as a person uses it, on a terminal (tmux): a prompt,
# Tab completion of commands, builder names, identifiers and keys,
# deliveries printed above the line being typed without breaking it,
# history (Up, and the file it keeps), and Ctrl-C ending it with its
# summary and status 130. Not on a terminal there is no prompt.
# the default answers and the drive without end, fast: texts arrive at any
# moment, also while a key is being read
grep -v '"stream"' "$examples/default-scenario.jsonl" > scenario.jsonl
echo '{"stream": "drive.jsonl", "rate": 100, "loop": true}' >> scenario.jsonl
cp "$examples/drive.jsonl" drive.jsonl
start_sim sim --listen "$PWD/nav.sock" --scenario scenario.jsonl || return
tmx() { tmux -S "$PWD/tmux.sock" "$@"; }
screen() { tmx capture-pane -p -S -2000 -t host | sed -e 's/ *$//' | grep -v '^$'; }
# until_screen REGEX [TENTHS]: until a line of the screen matches (20 s)
until_screen() {
  for _ in $(seq "${2:-200}"); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
  screen | tail -n 20 | cut -c1-150
  return 1
}
# shot REGEX: a snapshot of the screen, in $shot, whose last line matches
# (the line being typed leaves the screen for a moment whenever texts print)
shot() {
  for _ in $(seq 400); do
    shot=$(screen)
    tail -n 1 <<< "$shot" | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen's last line never matched: $1"
  tail -n 20 <<< "$shot" | cut -c1-150
  return 1
}
last_delivery() { grep -oE '^[0-9]+: ' <<< "$shot" | tail -n 1 | tr -dc 0-9; }
# shellcheck disable=SC2086
tmx new-session -d -s host -x 150 -y 40 \
  "HOME='$PWD' TERM=xterm ${APROTOCOL_TOOL_EMULATOR:-} '$tool' host --connect 'unix:$PWD/nav.sock' --text; echo \$? > host.status; sleep 60"
shot '^aprotocol>$' || return

# completion: the command, then the builder
tmx send-keys -t host 'bui' Tab 'GoH' Tab
shot '^aprotocol> build GoHomeReq$' || return
before=$(last_delivery)
sleep 1.5
# the drive went on meanwhile, above the line; the line is whole, last and
# alone, and no delivery ran into it
shot '^aprotocol> build GoHomeReq$' || return
after=$(last_delivery)
[ "${after:-0}" -gt "${before:-0}" ] || fail "no delivery printed while typing (up to ${before:-none}, then ${after:-none})"
[ "$(grep -c 'aprotocol>' <<< "$shot")" = 1 ] || fail "the prompt stands more than once: $(grep 'aprotocol>' <<< "$shot")"

# Enter runs it; the answer comes back through the library
tmx send-keys -t host '1' Enter
until_screen '^[0-9]+: 30402 AProtocolGoHomeRcv ret=0$' || return
shot '^aprotocol>$' || return
grep -qxF 'aprotocol host: sent {"Id":40402,"IsGuide":1}' <<< "$shot" || fail "the command was not sent, or its line was broken"
grep -qxF 'aprotocol> build GoHomeReq 1' <<< "$shot" || fail "the command's line does not stand whole"
[ "$(grep -c 'aprotocol>' <<< "$shot")" = 2 ] || fail "prompts other than the command's and the new one: $(grep 'aprotocol>' <<< "$shot")"

# history: Up brings the command back; Ctrl-U clears the line again
tmx send-keys -t host Up
shot '^aprotocol> build GoHomeReq 1$' || return
tmx send-keys -t host C-u
shot '^aprotocol>$' || return

# completion of what a wait or an expect names: the identifier, then the
# KEY= of a value the message delivers, inside a record or a list's entry too
tmx send-keys -t host 'wai' Tab '300' Tab
shot '^aprotocol> wait 30000$' || return
tmx send-keys -t host C-u 'expect 30402 r' Tab
shot '^aprotocol> expect 30402 ret=$' || return
# after KEY= comes the value, which nothing completes
tmx send-keys -t host Tab Tab 0
shot '^aprotocol> expect 30402 ret=0$' || return
tmx send-keys -t host C-u 'expect 31002 version.szS' Tab
shot '^aprotocol> expect 31002 version.szSoftVer=$' || return
tmx send-keys -t host C-u 'expect 30500 list.0.szN' Tab
shot '^aprotocol> expect 30500 list.0.szName=$' || return
tmx send-keys -t host C-u
shot '^aprotocol>$' || return

# Ctrl-C: the summary and 130
tmx send-keys -t host C-c
for _ in $(seq 200); do
  [ -s host.status ] && break
  sleep 0.1
done
expect_status host 130
until_screen '^aprotocol: [0-9]+ messages read, [0-9]+ delivered, [0-9]+ dropped$' || return
until_screen '^  delivered +1  AProtocolGoHomeRcv$' || return
expect_line .aprotocol_history 'build GoHomeReq 1'
tmx kill-server

# with commands from a file: no prompt, no escape byte
printf 'build GoHomeReq 1\nwait 30402\n' > commands
run_host piped --connect "unix:$PWD/nav.sock" --text --linger 0.1 < commands
expect_status piped 0
expect_no_match piped.err 'aprotocol>'
if grep -q $'\033' piped.out piped.err; then fail "an escape byte in a pipe"; fi

stop_sim sim
