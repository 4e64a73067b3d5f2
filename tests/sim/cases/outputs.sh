# No input is ever overwritten: an output of simulate or host (--junit,
# --record and the recordings of later hosts, FILE.2 and on) that is one of
# the command's inputs (the scenario, a capture it streams or replays,
# --replay, the host's standard input), by any name, is refused as a usage
# error before anything is written, and the input is left as it was. A
# recording never follows a symbolic link planted at its name; a JUnit
# report is written whole at the end, replacing what stood at its name.
cp "$examples/drive.log" drive.log
cp "$examples/drive.jsonl" rec.3.jsonl
printf '%s\n' '(1.0) in {"Id":30900,"HeartBeat":1}' '(1.5) in {"Id":30900,"HeartBeat":2}' > beats.log
cp beats.log out.7.2
printf '%s\n' '{"stream": "rec.3.jsonl", "rate": 50}' '{"replay": "beats.log"}' '{"sleep": 0}' > s.jsonl
ln s.jsonl hard.jsonl
ln -s drive.log soft.log
mkdir sub
sums() { md5sum s.jsonl rec.3.jsonl beats.log drive.log out.7.2; }
sums > before.sums

# simulate: each output onto each kind of input, status 2 and its words
while IFS='|' read -r command want; do
  read -ra args <<< "$command"
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" "${args[@]}" < /dev/null > out 2> err
  got=$?
  [ "$got" = 2 ] || fail "$command: status $got, expected 2"
  [ "$(cat err)" = "aprotocol: $want" ] || fail "$command: said '$(cat err)', expected '$want'"
  expect_gone nav.sock
done <<'TABLE'
--once --junit s.jsonl --scenario s.jsonl|--junit s.jsonl is the scenario (s.jsonl), which it would overwrite
--once --junit hard.jsonl --scenario s.jsonl|--junit hard.jsonl is the scenario (s.jsonl), which it would overwrite
--once --junit sub/../beats.log --scenario s.jsonl|--junit sub/../beats.log is the capture of the replay step on line 2 (beats.log), which it would overwrite
--once --junit soft.log --replay drive.log|--junit soft.log is the capture being replayed (drive.log), which it would overwrite
--record rec.3.jsonl --scenario s.jsonl|--record rec.3.jsonl is the capture the scenario streams (rec.3.jsonl), which it would overwrite
--record rec.jsonl --scenario s.jsonl|--record rec.3.jsonl is the capture the scenario streams (rec.3.jsonl), which it would overwrite
--record ./beats.log --scenario s.jsonl|--record ./beats.log is the capture of the replay step on line 2 (beats.log), which it would overwrite
--record hard.jsonl --scenario s.jsonl|--record hard.jsonl is the scenario (s.jsonl), which it would overwrite
--record drive.log --scenario s.jsonl --replay soft.log|--record drive.log is the capture being replayed (soft.log), which it would overwrite
--record out.2 --replay out.7.2|--record out.7.2 is the capture being replayed (out.7.2), which it would overwrite
TABLE
sums | cmp -s - before.sums || fail "an input was touched: $(sums | diff before.sums - | head -4)"
expect_gone rec.jsonl

# the host: its standard input, by its name or a link to it
printf 'sleep 0\n' > commands
ln -s commands commands.link
for record in commands commands.link; do
  run_host clobber --connect "$PWD/nobody.sock" --record "$record" < commands
  expect_status clobber 2
  expect_line clobber.err "aprotocol: --record $record is standard input, which it would overwrite"
  [ "$(cat commands)" = 'sleep 0' ] || fail "--record $record touched the script"
done

# a symbolic link planted at a recording's name is not followed
ln -s victim planted
printf 'keep\n' > victim
run_host planted --connect "$PWD/nobody.sock" --record planted < commands
expect_status planted 1
expect_line planted.err 'aprotocol: cannot write planted: a symbolic link, which a recording does not follow'
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --record planted > out 2> err
[ "$?" = 1 ] || fail "simulate --record over a symbolic link: status is not 1"
expect_line err 'aprotocol: cannot write planted: a symbolic link, which a recording does not follow'
[ "$(cat victim)" = keep ] || fail "a recording wrote through a symbolic link"

# The report is made at the end, whole, in place of what stood at its name
# (a symbolic link too, whose target stays as it was); an old report stays
# whole until then.
printf '%s\n' '{"sleep": 0.5}' > quick.jsonl
ln -s victim report.xml
start_sim quick --listen "$PWD/nav.sock" --scenario quick.jsonl --once --junit report.xml || return
[ -L report.xml ] || fail "the report was written before the run ended"
printf 'sleep 3\n' | run_host quickhost --connect "$PWD/nav.sock"
wait_sim quick
expect_status quick 0
[ -f report.xml ] && [ ! -L report.xml ] || fail "the report is not a file of its own"
/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])' report.xml || fail "report.xml is not XML"
[ "$(cat victim)" = keep ] || fail "the report wrote through a symbolic link"
ls -a | grep -q '^\.report\.xml\.' && fail "a temporary file was left behind"

# a folder that takes no new file is said before serving, as is no folder
if [ "$(id -u)" != 0 ]; then
  mkdir locked
  chmod a-w locked
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --scenario quick.jsonl --once \
    --junit locked/report.xml > out 2> err
  [ "$?" = 2 ] || fail "a report in a locked folder: status is not 2"
  expect_line err "aprotocol: cannot write locked/report.xml: Permission denied"
  chmod u+w locked
fi
bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --scenario quick.jsonl --once \
  --junit sub > out 2> err
[ "$?" = 2 ] || fail "a report onto a folder: status is not 2"
expect_line err "aprotocol: cannot write sub: Is a directory"
expect_gone nav.sock
