# Recording: a live session between the simulator and the host, recorded by
# both; each file holds every text of both directions, as the head unit sees
# them, with times that never go back. Each host the simulator serves has a
# file of its own. A recorder killed with SIGKILL leaves every record before
# the kill whole. Lines that are no text are noted, never lost in silence.

# in_texts FILE / out_texts FILE: the texts of one direction, in order
in_texts() { grep -aE '^\([0-9]+\.[0-9]{6}\) in ' "$1" | sed -E 's/^\([0-9.]+\) in //'; }
out_texts() { grep -aE '^\([0-9]+\.[0-9]{6}\) out ' "$1" | sed -E 's/^\([0-9.]+\) out //'; }
# well_formed FILE: every line a record or a comment, the last one ended,
# the times never going back
well_formed() {
  [ -s "$1" ] || { fail "$1 is empty"; return; }
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || fail "$1 ends inside a line"
  local bad
  bad=$(grep -acvE '^(# .*|\([0-9]+\.[0-9]{6}\) (in|out) .+)$' "$1")
  [ "$bad" = 0 ] || fail "$1 has $bad lines that are neither records nor comments: $(grep -avE '^(# .*|\([0-9]+\.[0-9]{6}\) (in|out) .+)$' "$1" | head -c 300)"
  awk '/^\(/ { t = substr($1, 2, length($1) - 2) + 0; if (t < last) { print "back at line " NR; exit 1 } last = t }' "$1" \
    || fail "$1 has a time that goes back"
}
# subsequence SHORT LONG: every line of SHORT appears in LONG, in order
subsequence() {
  awk 'BEGIN { i = 0 } NR == FNR { want[n++] = $0; next } i < n && $0 == want[i] { i++ } END { exit i == n ? 0 : 1 }' "$1" "$2"
}

# ---- one session, recorded at both ends
grep -v '^{"stream"' "$examples/default-scenario.jsonl" > closing.jsonl
echo '{"stream":"drive.jsonl","rate":100,"close":true}' >> closing.jsonl
cp "$examples/drive.jsonl" .
start_sim sim --listen "$PWD/nav.sock" --scenario closing.jsonl --record sim.rec --serve 1 || return
cat > commands <<'COMMANDS'
build GoHomeReq 1
build KeyWordSearchReq '{"szKeyWord":"国家体育场","n32ResultCnt":10}'
send not a request
build UUIDNotify 5f2c9a7e-3b1d-4e8a-9c6f-0d4b7a21e8c3
sleep 60
COMMANDS
run_host host --connect "unix:$PWD/nav.sock" --record host.log < commands
expect_status host 0
end_sim sim
expect_line sim.log 'host 1: recording to sim.rec'
well_formed host.log
well_formed sim.rec
# the same texts at both ends, each direction in its order
in_texts host.log > host.in; in_texts sim.rec > sim.in
out_texts host.log > host.out.texts; out_texts sim.rec > sim.out.texts
cmp -s host.in sim.in || fail "the host and the simulator recorded other in texts ($(wc -l < host.in) and $(wc -l < sim.in))"
cmp -s host.out.texts sim.out.texts || fail "the host and the simulator recorded other out texts"
# every text the host sent, as it said it sent it
sed -n 's/^aprotocol host: sent //p' host.err > said.out
cmp -s said.out host.out.texts || fail "the host's out records are not the texts it sent: $(diff said.out host.out.texts | head -5)"
expect_count host.out.texts . 4
expect_line host.out.texts 'not a request'
expect_line host.out.texts '{"Id":40402,"IsGuide":1}'
# every text of the stream, in order, among the in records, and the answers
grep -vE '^(#|$)' drive.jsonl > drive.texts
subsequence drive.texts host.in || fail "the drive's texts are not all in the host's in records, in order"
expect_line host.in '{"Id":30402,"Ret":0}'
expect_match host.in '^\{"Id":30500,"Ret":0,"Data":\[\{"Lon":116.396584,'
[ "$(wc -l < host.in)" = $(( $(wc -l < drive.texts) + 2 )) ] || fail "the host recorded $(wc -l < host.in) in texts, expected the drive's and two answers"
# a request comes in after it went out
awk '/\) out \{"Id":40402/ { sent = 1 } /\) in \{"Id":30402,"Ret":0\}/ { exit sent ? 0 : 1 }' host.log \
  || fail "the answer to GoHomeReq is recorded before the request"
expect_match host.log '^# aprotocol host, connected to unix:'
# decoded again, both directions: every record gives an output line or a
# drop, each output line carries its record's time and direction
for rec in host.log sim.rec; do
  bounded 30 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" decode "$rec" > "$rec.decoded" 2> "$rec.drops"
  grep -naE '^\(' "$rec" | cut -d: -f1 > "$rec.records"
  { sed -nE 's/^\{"line":([0-9]+),.*/\1/p' "$rec.decoded"; sed -nE "s/^$rec:([0-9]+): dropped: .*/\\1/p" "$rec.drops"; } \
    | sort -un > "$rec.accounted"
  cmp -s "$rec.records" "$rec.accounted" || fail "decode $rec: records without an output line or a drop: $(comm -23 "$rec.records" "$rec.accounted" | head -5 | tr '\n' ' ')"
  # the time of each output line is its record's
  awk 'NR == FNR { if ($0 ~ /^\(/) t[FNR] = substr($1, 2, length($1) - 2) + 0; next }
       { match($0, /"line":[0-9]+/); n = substr($0, RSTART + 7, RLENGTH - 7) + 0
         match($0, /"time":[0-9.]+/); v = substr($0, RSTART + 7, RLENGTH - 7) + 0
         if (!(n in t) || v != t[n] || v < last) { print "line " n; exit 1 } last = v }' "$rec" "$rec.decoded" \
    || fail "decode $rec: an output line without its record's time, or a time that goes back"
  expect_count "$rec.decoded" '"dir":"out","id":[0-9]+,"builder"' 3
  expect_match "$rec.decoded" '^\{"line":[0-9]+,"time":[0-9.]+,"dir":"out","id":40402,"builder":"AProtocolGoHomeReq","members":\{"IsGuide":1\}\}$'
  expect_match "$rec.decoded" '^\{"line":[0-9]+,"time":[0-9.]+,"dir":"in","id":30402,"handler":"AProtocolGoHomeRcv","values":\{"ret":0\}\}$'
  expect_match "$rec.drops" "^$rec:[0-9]+: dropped: not JSON"
done
expect_match sim.rec '^# aprotocol simulate, host 1 on unix:'

# ---- two hosts at once: each has its own file, its conversation whole
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/two.sock" --record "$PWD/rec/two.log" 2> nodir.err
status=$?
[ "$status" = 1 ] || fail "a recording that cannot be written gave status $status, expected 1"
expect_match nodir.err "cannot write $PWD/rec/two.log"
# nor one that is the capture being replayed: it would be truncated
cp "$examples/drive.log" mine.log
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/two.sock" --replay mine.log --record ./mine.log 2> clobber.err
status=$?
[ "$status" = 2 ] || fail "recording over the replayed capture gave status $status, expected 2"
expect_line clobber.err 'aprotocol: --record ./mine.log is the capture being replayed (mine.log), which it would overwrite'
cmp -s mine.log "$examples/drive.log" || fail "the replayed capture was touched"
mkdir rec
start_sim two --listen "$PWD/two.sock" --record "$PWD/rec/two.log" --rate 20 --serve 2 || return
printf 'build GoHomeReq 1\nwait 30402\nsleep 1.5\nbuild GuideRemainReq\nwait 30404\n' > a.commands
printf 'build GoOfficeReq 1\nwait 30403\nsleep 0.5\nbuild CurCityNameReq\nwait 30309\n' > b.commands
run_host a --connect "unix:$PWD/two.sock" --record a.log < a.commands &
a_pid=$!
wait_for two.log '^host 1: connected'
run_host b --connect "unix:$PWD/two.sock" --record b.log < b.commands
wait $a_pid
expect_status a 0
expect_status b 0
end_sim two
expect_line two.log "host 2: recording to $PWD/rec/two.2.log"
for pair in "a two" "b two.2"; do
  set -- $pair
  well_formed "rec/$2.log"
  in_texts "$1.log" > "$1.in"; in_texts "rec/$2.log" > "$2.in"
  out_texts "$1.log" > "$1.outs"; out_texts "rec/$2.log" > "$2.outs"
  # the simulator may have sent a few stream texts the host left unread
  subsequence "$1.in" "$2.in" || fail "rec/$2.log lacks texts host $1 received"
  cmp -s "$1.outs" "$2.outs" || fail "rec/$2.log does not hold exactly what host $1 sent"
done
expect_count two.outs . 2
expect_line two.outs '{"Id":40402,"IsGuide":1}'
expect_line two.outs '{"Id":40404}'
expect_line two.2.outs '{"Id":40403,"IsGuide":1}'
expect_line two.2.outs '{"Id":40309}'
expect_no_match two.in '"Id":30403'
expect_no_match two.2.in '"Id":30402'

# ---- SIGKILL: first the host, then the simulator, each in mid-stream
echo '{"stream":"drive.log","speed":20}' > slow.jsonl
cp "$examples/drive.log" .
in_texts drive.log > drive.log.in
start_sim kill --listen "$PWD/kill.sock" --scenario slow.jsonl --record kill.rec || return
echo 'sleep 60' > wait.commands
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" host --connect "unix:$PWD/kill.sock" --record killed.log < wait.commands > killed.out 2> killed.err &
killed_pid=$!
started+=("$killed_pid")
wait_for killed.log '^\([0-9.]+\) in ' 100
kill -KILL "$killed_pid"
wait "$killed_pid" 2> /dev/null
well_formed killed.log
in_texts killed.log > killed.in
[ "$(wc -l < killed.in)" -ge 100 ] || fail "the killed host recorded only $(wc -l < killed.in) texts"
[ "$(head -n "$(wc -l < killed.in)" drive.log.in)" = "$(cat killed.in)" ] \
  || fail "the killed host's records are not the drive's first texts"
run_host again --connect "unix:$PWD/kill.sock" < wait.commands &
again_pid=$!
wait_for kill.2.rec '^\([0-9.]+\) in ' 100
kill -KILL "$kill_pid"
wait "$kill_pid" 2> /dev/null
wait "$again_pid"
well_formed kill.rec
well_formed kill.2.rec
in_texts kill.2.rec > kill2.in
[ "$(wc -l < kill2.in)" -ge 100 ] || fail "the killed simulator recorded only $(wc -l < kill2.in) texts"
[ "$(head -n "$(wc -l < kill2.in)" drive.log.in)" = "$(cat kill2.in)" ] \
  || fail "the killed simulator's records are not the drive's first texts"
rm -f kill.sock

# ---- lines that are no text: noted in comments; a cut line kept as it came
{
  echo '{"Id":30900,"HeartBeat":7}'
  printf '{"Id":30201,"SoundText":"%s"}\n' "$(head -c 300 /dev/zero | tr '\0' x)"
  echo
  printf '{"Id":30900,\0"HeartBeat":8}\n'
  printf '{"Id":30402,"Re'
} > raw.bytes
start_peer raw listen "$PWD/raw.sock" raw.bytes
echo 'sleep 25' | run_host raw --connect "$PWD/raw.sock" --retry 5 --max-line 100 --record raw.log
wait_peer raw
expect_status raw 0
well_formed raw.log
expect_match raw.log '^\([0-9.]+\) in \{"Id":30900,"HeartBeat":7\}$'
expect_match raw.log '^# \([0-9.]+\) in: a line longer than 100 bytes \(--max-line\), not kept$'
expect_match raw.log '^# \([0-9.]+\) in: an empty line$'
grep -caP '^\([0-9.]+\) in \{"Id":30900,\x00"HeartBeat":8\}$' raw.log > nul.count
[ "$(cat nul.count)" = 1 ] || fail "the line with a NUL byte is not recorded as it came"
# dropped with the words decode and the simulator use
expect_line raw.err '<peer>:4: dropped: a NUL byte inside the text, at byte 13 of 27'
expect_match raw.log '^# \([0-9.]+\) in: the connection ended inside the next line$'
[ "$(tail -n 1 raw.log | sed -E 's/^\([0-9.]+\) in //')" = '{"Id":30402,"Re' ] || fail "the cut line is not recorded as it came: $(tail -n 1 raw.log)"

# a file that cannot be written: said before connecting, status 1
echo quit | run_host nowhere --connect "$PWD/raw.sock" --record "$PWD/no/such/dir/h.log"
expect_status nowhere 1
expect_match nowhere.err "cannot write $PWD/no/such/dir/h.log"
