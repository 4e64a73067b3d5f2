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

kill -INT "$sim_pid"
wait_sim sim
expect_status sim 130
expect_match sim.log '^aprotocol simulate: stopped; 1 host served$'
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
