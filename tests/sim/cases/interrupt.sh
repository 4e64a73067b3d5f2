# Ctrl-C (SIGINT) ends the reference host and the simulator with their
# summaries and exit status 130, as a shell reports an interrupted program.
start_sim sim --listen "$PWD/nav.sock" --rate 200 || return
mkfifo commands
# shellcheck disable=SC2086
${APROTOCOL_TOOL_EMULATOR:-} "$tool" host --connect "unix:$PWD/nav.sock" --text < commands > host.out 2> host.err &
host_pid=$!
started+=("$host_pid")
exec 3> commands
echo 'build GoHomeReq 1' >&3
wait_for host.out 'AProtocolGoHomeRcv'
kill -INT "$host_pid"
wait_sim host
exec 3>&-
expect_status host 130
expect_line host.err 'aprotocol host: stopped by a signal'
expect_match host.err '^aprotocol: [0-9]+ messages read, [0-9]+ delivered, [0-9]+ dropped$'
expect_match host.err '^  delivered +1  AProtocolGoHomeRcv$'

# Ctrl-C while a command holds the script: that command is named with what
# stopped it, and so is each command that never ran.
while IFS='|' read -r name script held; do
  printf "$script" > "$name.commands"
  # shellcheck disable=SC2086
  ${APROTOCOL_TOOL_EMULATOR:-} "$tool" host --connect "unix:$PWD/nav.sock" < "$name.commands" > "$name.out" 2> "$name.err" &
  printf -v "${name}_pid" %s "$!"
  started+=("$!")
  wait_for "$name.err" '^aprotocol host: connected' && sleep 0.3
  pidvar=${name}_pid
  kill -INT "${!pidvar}"
  wait_sim "$name"
  expect_status "$name" 130
  expect_line "$name.err" 'aprotocol host: stopped by a signal'
  expect_match "$name.err" "^aprotocol host: stdin:1: $held"
  expect_line "$name.err" 'aprotocol host: stdin:2: not run: build GoHomeReq 1'
  expect_line "$name.err" 'aprotocol host: stdin:3: not run: sleep 1'
  expect_line "$name.err" 'aprotocol host: the script was cut short (stopped by a signal): 2 commands not run'
done <<'TABLE'
waiting|wait 30402 20\nbuild GoHomeReq 1\nsleep 1\n|wait 30402: no 30402 came.* \(stopped by a signal\)$
sleeping|sleep 20\nbuild GoHomeReq 1\nsleep 1\n|sleep 20: stopped by a signal$
TABLE

kill -INT "$sim_pid"
wait_sim sim
expect_status sim 130
expect_match sim.log '^aprotocol simulate: stopped; 3 hosts served$'
expect_gone nav.sock

# A reader of the host's output that goes away ends the host at once and
# quietly, as SIGPIPE would: a looping drive, far more than a pipe holds.
cp "$examples/drive.jsonl" drive.jsonl
echo '{"stream": "drive.jsonl", "rate": 5000, "loop": true}' > loop.jsonl
start_sim loop --listen "$PWD/loop.sock" --scenario loop.jsonl || return
# shellcheck disable=SC2086
first=$(bounded 30 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" host --connect "unix:$PWD/loop.sock" --text --linger 20 \
           < /dev/null 2> piped-host.err | head -n 1; echo "status ${PIPESTATUS[0]}")
case $first in
  *"status 141") ;;
  *) fail "host | head: $first (want status 141, killed by SIGPIPE)" ;;
esac
expect_no_match piped-host.err 'Broken pipe|cannot write|messages read'
stop_sim loop
