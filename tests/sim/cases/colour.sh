# The simulator's log in colour when asked for (--color=always; a file gets
# none by default): a failed step in red, a request it cannot answer as a
# drop, a passed step plain.
cat > steps.jsonl <<'SCENARIO'
{"expect": "GoHomeReq", "within": 5, "name": "home"}
{"expect": "GoOfficeReq", "within": 1, "name": "office"}
SCENARIO
esc=$'\033'
# (the text that is no JSON comes well within the second the steps take,
# and the host stays until the simulator, through, lets it go)
printf 'build GoHomeReq 1\nsend {"Id":\nsleep 20\n' > commands

start_sim painted --color=always --listen "$PWD/painted.sock" --scenario steps.jsonl --once || return
run_host host1 --connect "unix:$PWD/painted.sock" --linger 0.2 < commands
wait_sim painted
expect_status painted 1
expect_match painted.log '^host 1: step 1 \(line 1\) home: passed after [0-9.]+ s$'
expect_match painted.log "^host 1: ${esc}\[1;31mstep 2 \(line 2\) office: failed after "
expect_match painted.log "^host 1 < \{\"Id\":: ${esc}\[1;33m.*, no answer${esc}\[0m$"

start_sim plain --listen "$PWD/plain.sock" --scenario steps.jsonl --once || return
run_host host2 --connect "unix:$PWD/plain.sock" --linger 0.2 < commands
wait_sim plain
expect_status plain 1
expect_match plain.log '^host 1: step 2 \(line 2\) office: failed after '
if grep -q "$esc" plain.log; then fail "an escape byte in the simulator's log file"; fi
