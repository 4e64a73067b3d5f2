# The reference host as a person uses it, on a terminal (tmux): a prompt,
# Tab completion of commands and builder names, deliveries printed above
# the line being typed without breaking it, history (Up, and the file it
# keeps), and Ctrl-C ending it with its summary and status 130. Not on a
# terminal there is no prompt.
start_sim sim --listen "$PWD/nav.sock" --rate 20 || return
tmx() { tmux -S "$PWD/tmux.sock" "$@"; }
screen() { tmx capture-pane -p -S -2000 -t host | sed -e 's/ *$//' | grep -v '^$'; }
last_line() { screen | tail -n 1; }
# until_screen REGEX [TENTHS]: until a line of the screen matches
until_screen() {
  for _ in $(seq "${2:-100}"); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
  screen | tail -n 20 | cut -c1-150
  return 1
}
# shellcheck disable=SC2086
tmx new-session -d -s host -x 150 -y 40 \
  "HOME='$PWD' TERM=xterm ${APROTOCOL_TOOL_EMULATOR:-} '$tool' host --connect 'unix:$PWD/nav.sock' --text; echo \$? > host.status; sleep 60"
until_screen '^aprotocol>$' || return

# completion: the command, then the builder
tmx send-keys -t host 'bui' Tab 'GoH' Tab
until_screen '^aprotocol> build GoHomeReq$' || return
before=$(screen | grep -c '^[0-9]*: ')
sleep 1.5
# the drive went on meanwhile, above the line; the line is whole and last
after=$(screen | grep -c '^[0-9]*: ')
[ "$after" -gt "$before" ] || fail "no delivery printed while typing ($before, then $after)"
[ "$(last_line)" = 'aprotocol> build GoHomeReq' ] || fail "the line being typed is not the last: $(last_line)"
[ "$(screen | grep -c '^aprotocol>')" = 1 ] || fail "the prompt stands more than once: $(screen | grep '^aprotocol>')"
screen | grep -qE '^aprotocol> .+[0-9]+: |[^ ]aprotocol> ' && fail "a delivery ran into the prompt's line"

# Enter runs it; the answer comes back through the library
tmx send-keys -t host '1' Enter
until_screen '^[0-9]+: 30402 AProtocolGoHomeRcv ret=0$' || return
screen | grep -qxF 'aprotocol host: sent {"Id":40402,"IsGuide":1}' || fail "the command was not sent"
until_screen '^aprotocol>$' || return

# history: Up brings the command back; Ctrl-U clears the line again
tmx send-keys -t host Up
until_screen '^aprotocol> build GoHomeReq 1$' || return
tmx send-keys -t host C-u
until_screen '^aprotocol>$' || return

# Ctrl-C: the summary and 130
tmx send-keys -t host C-c
for _ in $(seq 100); do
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
