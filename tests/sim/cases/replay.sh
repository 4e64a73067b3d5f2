# simulate --replay: each host gets the capture's in texts, in order, at the
# capture's own gaps scaled by --speed; out records and a malformed line are
# not sent. The host records what it receives with its times, and the gaps
# are read from that file. A text never comes before its time, counted from
# the moment the host was started (the replay cannot begin sooner); on a
# loaded machine it may come late, by a margin that grows with the gap, so
# that neither speed can pass for the other.
cat > session.log <<'CAPTURE'
# four in texts 0.8, 1.6 and 1.6 s apart, out records between them
(1716013788.000000) in {"Id":30900,"HeartBeat":1}
(1716013788.300000) out {"Id":40402,"IsGuide":1}
(1716013788.800000) in {"Id":30402,"Ret":0}
(1716013789.5 in {"Id":30900,"HeartBeat":9}
(1716013790.400000) in {"Id":30900,"HeartBeat":2}
(1716013791.0) out {"Id":40404}
(1716013792.000000) in {"Id":30404,"Ret":0,"RemainTime":155,"RemainDis":1345}
CAPTURE
wanted=(0 0.8 2.4 4.0)
texts='{"Id":30900,"HeartBeat":1}
{"Id":30402,"Ret":0}
{"Id":30900,"HeartBeat":2}
{"Id":30404,"Ret":0,"RemainTime":155,"RemainDis":1345}'

# now: the wall-clock time, as the host's records give it
now() { date +%s.%N; }
# paced FILE STARTED: FILE holds "TIME WANT" lines, an arrival and when it
# was due after the first; each must arrive no sooner than WANT after
# STARTED (a text delayed a little is made up by the next ones, so the
# first arrival is no origin to measure from) and no later than 0.6 s plus
# a fifth of WANT after the first arrival. Prints what is off.
paced() {
  awk -v started="$2" '
    NR == 1 { t0 = $1 }
    { early = ($1 - started) - $2; late = ($1 - t0) - $2
      if (early < -0.01) { printf "text %d came %.3f s early\n", NR - 1, -early; bad = 1 }
      else if (late > 0.6 + $2 / 5) { printf "text %d came %.3f s late\n", NR - 1, late; bad = 1 } }
    END { exit bad }' "$1"
}

# check_gaps SPEED HOSTNAME STARTED: the texts and their arrival times
# against the capture's scaled by SPEED.
check_gaps() {
  local speed=$1 name=$2 started=$3
  grep -E '^\([0-9.]+\) in ' "$name.log" | sed -E 's/^\([0-9.]+\) in //' > "$name.texts"
  [ "$(cat "$name.texts")" = "$texts" ] || fail "$name received other texts than the capture's in texts: $(head -c 400 "$name.texts")"
  mapfile -t times < <(grep -E '^\([0-9.]+\) in ' "$name.log" | sed -E 's/^\(([0-9.]+)\).*/\1/')
  [ "${#times[@]}" = 4 ] || { fail "$name recorded ${#times[@]} in texts, expected 4"; return; }
  local i
  for i in 0 1 2 3; do
    echo "${times[$i]} $(awk -v w="${wanted[$i]}" -v s="$speed" 'BEGIN { print w / s }')"
  done > "$name.due"
  paced "$name.due" "$started" > "$name.off" || fail "speed $speed: $(tr '\n' ' ' < "$name.off")(arrivals and when due: $(tr '\n' ' ' < "$name.due"), started at $started)"
}

for speed in 1 2; do
  start_sim "sim$speed" --listen "$PWD/nav$speed.sock" --replay session.log --speed "$speed" --serve 1 || return
  expect_match "sim$speed.log" "^aprotocol simulate: listening on unix:$PWD/nav$speed.sock, scenario built-in default-scenario.jsonl \(0 rules, stream session.log: 4 texts, [0-9.]+ s at speed $speed; 2 out records not sent; 1 malformed line not sent \(line 5: .*\)\)$"
  started=$(now)
  echo 'sleep 5' | run_host "host$speed" --connect "unix:$PWD/nav$speed.sock" --record "host$speed.log" --linger 0.5
  expect_status "host$speed" 0
  check_gaps "$speed" "host$speed" "$started"
  end_sim "sim$speed"
  expect_line "sim$speed.log" 'host 1: end of the stream'
done

# A session recorded by the host, replayed to another host that records it
# too: the second recording keeps the first one's timing.
for i in 1 2 3 4 5 6; do echo "{\"Id\":30900,\"HeartBeat\":$i}"; done > beats.jsonl
echo '{"stream":"beats.jsonl","rate":4,"close":true}' > beats.scenario
start_sim orig --listen "$PWD/orig.sock" --scenario beats.scenario --serve 1 || return
echo 'sleep 30' | run_host first --connect "unix:$PWD/orig.sock" --record first.rec
expect_status first 0
end_sim orig
start_sim again --listen "$PWD/again.sock" --replay first.rec --serve 1 || return
started=$(now)
echo 'sleep 3' | run_host second --connect "unix:$PWD/again.sock" --record second.rec --linger 0.5
expect_status second 0
end_sim again
grep -E '^\([0-9.]+\) in ' first.rec | sed -E 's/^\(([0-9.]+)\) in (.*)/\1 \2/' > first.times
grep -E '^\([0-9.]+\) in ' second.rec | sed -E 's/^\(([0-9.]+)\) in (.*)/\1 \2/' > second.times
[ "$(cut -d' ' -f2- first.times)" = "$(cat beats.jsonl)" ] || fail "the first recording is not the stream's texts"
[ "$(cut -d' ' -f2- second.times)" = "$(cut -d' ' -f2- first.times)" ] || fail "the replay sent other texts than the recording holds"
[ "$(wc -l < first.times)" = 6 ] || fail "the first recording holds $(wc -l < first.times) in texts, expected 6"
# each second arrival against the first recording's gap from its first
awk 'NR == 1 { a0 = $1 } { printf "%s %.6f\n", $3, $1 - a0 }' <(paste -d' ' first.times second.times) > second.due
paced second.due "$started" > drift.txt || fail "the replay did not keep the recording's timing: $(tr '\n' ' ' < drift.txt)"

# A scenario's stream of a timed capture at "speed" 0: the whole example
# drive as fast as the host reads, every in text in order, then the close.
cp "$examples/drive.log" .
echo '{"stream":"drive.log","speed":0,"close":true}' > fast.jsonl
start_sim fast --listen "$PWD/fast.sock" --scenario fast.jsonl --serve 1 || return
expect_match fast.log '^aprotocol simulate: listening on .*\(0 rules, stream drive.log: 2151 texts, as fast as they are read; 486 out records not sent\)$'
echo 'sleep 60' | run_host fast --connect "unix:$PWD/fast.sock" --record fast.rec
expect_status fast 0
grep -E '^\([0-9.]+\) in ' drive.log | sed -E 's/^\([0-9.]+\) in //' > drive.in
grep -E '^\([0-9.]+\) in ' fast.rec | sed -E 's/^\([0-9.]+\) in //' > fast.in
cmp -s drive.in fast.in || fail "the streamed drive did not arrive whole and in order ($(wc -l < fast.in) of $(wc -l < drive.in) texts)"
end_sim fast

# Captures compressed on the head unit are replayed as they are, whatever
# their name says: a scenario's stream in gzip, --replay in xz and zstd.
gzip -c drive.log > drive-gz.log
echo '{"stream":"drive-gz.log","speed":0,"close":true}' > fast-gz.jsonl
start_sim fastgz --listen "$PWD/fastgz.sock" --scenario fast-gz.jsonl --serve 1 || return
expect_match fastgz.log '^aprotocol simulate: listening on .*\(0 rules, stream drive-gz.log: 2151 texts, as fast as they are read; 486 out records not sent\)$'
echo 'sleep 60' | run_host fastgz --connect "unix:$PWD/fastgz.sock" --record fastgz.rec
expect_status fastgz 0
grep -E '^\([0-9.]+\) in ' fastgz.rec | sed -E 's/^\([0-9.]+\) in //' > fastgz.in
cmp -s drive.in fastgz.in || fail "the gzip stream did not arrive whole and in order ($(wc -l < fastgz.in) of $(wc -l < drive.in) texts)"
end_sim fastgz
for form in xz zstd; do
  "$form" -q -c session.log > "session.$form"
  start_sim "$form" --listen "$PWD/$form.sock" --replay "session.$form" --speed 0 --serve 1 || return
  expect_match "$form.log" "stream session\.$form: 4 texts, as fast as they are read; 2 out records not sent; 1 malformed line not sent \(line 5: "
  echo 'sleep 1' | run_host "$form" --connect "unix:$PWD/$form.sock" --record "$form.rec" --linger 0.2
  expect_status "$form" 0
  [ "$(grep -E '^\([0-9.]+\) in ' "$form.rec" | sed -E 's/^\([0-9.]+\) in //')" = "$texts" ] ||
    fail "--replay of $form: other texts than the capture's in texts: $(head -c 400 "$form.rec")"
  end_sim "$form"
done

# --replay with a scenario named as well: its rules still answer
echo '{"on":"GoHomeReq","send":{"Id":30402,"Ret":7}}' > rules.jsonl
start_sim rules --listen "$PWD/rules.sock" --scenario rules.jsonl --replay session.log --speed 0 --serve 1 || return
expect_match rules.log '\(1 rule, stream session.log: 4 texts, as fast as they are read;'
printf 'build GoHomeReq 1\nwait 30402 10\n' | run_host rules --connect "unix:$PWD/rules.sock" --linger 0.2
expect_status rules 0
expect_line rules.log 'host 1 > {"Id":30402,"Ret":7}'
end_sim rules

# a capture that cannot be read, or has nothing to send, is an input
# error, said at once
mkdir adir
printf '(1.5) out {"Id":40404}\n# only the head unit spoke\n' > only-out.log
for capture in missing.log adir only-out.log; do
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/none.sock" --replay "$capture" > none.out 2> none.err
  status=$?
  [ "$status" = 1 ] || fail "--replay $capture gave status $status, expected 1"
done
expect_match none.err '^aprotocol: only-out\.log holds no in text to send \(.*1 out record not sent\)$'
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/none.sock" --replay adir 2> none.err
expect_line none.err 'aprotocol: cannot read adir: Is a directory'
# a compressed capture cut short is refused whole, saying where it ends
head -c 40 session.zstd > cut.log
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/none.sock" --replay cut.log 2> none.err
status=$?
[ "$status" = 1 ] || fail "--replay of a cut capture gave status $status, expected 1"
expect_match none.err '^aprotocol: cut\.log: zstd data cut short: the file ends at byte 40, after 0 lines \(0 bytes\) of the capture$'
# an endless line (no capture: a device) is not read without end nor held:
# the reading stops with an input error, in time
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/none.sock" --replay /dev/zero 2> none.err
status=$?
[ "$status" = 1 ] || fail "--replay /dev/zero gave status $status, expected 1"
expect_line none.err 'aprotocol: /dev/zero: line 1 runs on for more than 256 MiB without a newline: no capture'

# A line over --max-line is never kept nor sent: it is skipped, said once
# with the first one's line, and the lines around it go
{
  sed -n 2,3p session.log
  printf '(1716013788.500000) in {"Id":30900,"Pad":"%s"}\n' "$(head -c 300 /dev/zero | tr '\0' x)"
  sed -n '4,$p' session.log
} > overlong.log
start_sim long --listen "$PWD/long.sock" --replay overlong.log --speed 0 --max-line 80 --serve 1 || return
expect_match long.log '\(0 rules, stream overlong\.log: 4 texts, as fast as they are read; 2 out records not sent; 1 malformed line not sent \(line 5: .*\); 1 line over 80 bytes not sent \(line 3\)\)$'
echo 'sleep 2' | run_host longhost --connect "unix:$PWD/long.sock" --record longhost.log --linger 0.5
expect_status longhost 0
end_sim long
[ "$(sed -nE 's/^\([0-9.]+\) in //p' longhost.log)" = "$texts" ] || fail "the host got other texts than the capture's short in texts: $(head -c 400 longhost.log)"
expect_count long.log 'over 80 bytes' 1

# A capture whose clock steps, 10^11 s forward (across an out record) and
# then back by a minute: the record after each step comes after the
# capture's usual gap (the median of the others, 0.5 s), instead of never
# or at once, and the simulator says so once, for a stream and for a
# replay step alike.
cat > clock.log <<'CAPTURE'
(100.0) in {"Id":30900,"HeartBeat":1}
(100.5) in {"Id":30900,"HeartBeat":2}
(101.0) in {"Id":30900,"HeartBeat":3}
(100000000000.0) out {"Id":40404}
(100000000000.2) in {"Id":30900,"HeartBeat":4}
(99999999940.0) in {"Id":30900,"HeartBeat":5}
(99999999940.5) in {"Id":30900,"HeartBeat":6}
CAPTURE
said='2 clock steps (line 4: forward by 1e+11 s), the text after each sent after the usual gap of 0.5 s'
start_sim stepped --listen "$PWD/stepped.sock" --replay clock.log --serve 1 || return
expect_line stepped.log "aprotocol simulate: listening on unix:$PWD/stepped.sock, scenario built-in default-scenario.jsonl (0 rules, stream clock.log: 6 texts, 2.5 s at speed 1; 1 out record not sent; $said)"
echo 'sleep 6' | run_host stepped --connect "unix:$PWD/stepped.sock" --record stepped.rec --linger 0
expect_status stepped 0
end_sim stepped
expect_count stepped.log 'clock step' 1
mapfile -t times < <(sed -nE 's/^\(([0-9.]+)\) in .*/\1/p' stepped.rec)
[ "${#times[@]}" = 6 ] || fail "the host got ${#times[@]} of the 6 texts"
# measured from the first arrival, which a slow host (an emulator) may get
# up to a quarter second late while the sender makes the delay up; a step
# sent at once would make it 2.0 s
awk -v first="${times[0]}" -v last="${times[5]}" 'BEGIN { d = last - first; exit !(d >= 2.2 && d < 4.5) }' ||
  fail "the six texts took $(awk -v a="${times[0]}" -v b="${times[5]}" 'BEGIN { print b - a }') s, not the 2.5 s of their usual gaps"
printf '%s\n' '{"replay": "clock.log"}' > stepped.jsonl
start_sim steppedstep --listen "$PWD/stepped.sock" --scenario stepped.jsonl --once || return
expect_line steppedstep.log "aprotocol simulate: step 1 (line 1) replay clock.log: $said"
echo 'sleep 10' | run_host steppedhost --connect "unix:$PWD/stepped.sock"
wait_sim steppedstep
expect_status steppedstep 0
expect_count steppedstep.log 'clock step' 1
