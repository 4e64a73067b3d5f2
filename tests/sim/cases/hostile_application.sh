# A host facing an application that misbehaves: a line over the host's
# limit, text that is not JSON, a line cut off by the end of the connection.
# The host reports and drops each, delivers what is sound, and ends as soon
# as the peer closes: with a command still to come that is a failure naming
# it; with only a sleep cut short it is not.

# A raw peer: every byte exactly as written, the last line without its end.
{
  echo '{"Id":30900,"HeartBeat":7}'
  printf '{"Id":30201,"SoundText":"%s"}\n' "$(head -c 3000 /dev/zero | tr '\0' x)"
  echo 'not JSON at all'
  echo '{"Id":30402,"Ret":0}'
  printf '{"Id":30402,"Re'
} > raw.bytes
start_peer raw listen "$PWD/app.sock" raw.bytes
printf 'sleep 25\nbuild GoHomeReq 1\n' > commands
SECONDS=0
run_host host --connect "$PWD/app.sock" --retry 5 --max-line 1024 < commands
[ "$SECONDS" -lt 20 ] || fail "the host did not end when the peer closed"
wait_peer raw
expect_status host 1
expect_line host.err 'aprotocol host: stdin:2: not run: build GoHomeReq 1'
expect_line host.err 'aprotocol host: the script was cut short (the peer left): 1 command not run'
expect_line host.out '{"line":1,"id":30900,"handler":"AProtocolHeartBeatRcv","values":{"heartBeat":7}}'
expect_line host.out '{"line":4,"id":30402,"handler":"AProtocolGoHomeRcv","values":{"ret":0}}'
expect_count host.out . 2
expect_line host.err '<peer>:2: dropped: longer than 1024 bytes (--max-line)'
expect_match host.err '^<peer>:3: dropped: not JSON \(json-c: .*\)$'
expect_line host.err '<peer>:5: dropped: the peer closed the connection inside this line'
expect_line host.err 'aprotocol host: the peer closed the connection'
expect_line host.err 'aprotocol: 5 messages read, 2 delivered, 3 dropped'
expect_no_match host.err 'sent'

# The same through a scenario: a go-home answer that is not JSON, the sound
# one after it, then the application closes the connection.
cat > broken.jsonl <<'SCENARIO'
{"on": "GoHomeReq", "send": ["{\"Id\":30402,", {"Id": 30402, "Ret": "$IsGuide"}], "close": true}
SCENARIO
start_sim sim --listen "$PWD/nav.sock" --scenario broken.jsonl || return
printf 'build GoHomeReq 1\nsleep 25\n' > commands
SECONDS=0
run_host host2 --connect "$PWD/nav.sock" < commands
[ "$SECONDS" -lt 20 ] || fail "the host did not end when the simulator closed"
expect_status host2 0
expect_line host2.out '{"line":2,"id":30402,"handler":"AProtocolGoHomeRcv","values":{"ret":1}}'
expect_match host2.err '^<peer>:1: dropped: not JSON \(json-c: .*\)$'
expect_line sim.log 'host 1 > {"Id":30402,'
expect_line sim.log 'host 1 > {"Id":30402,"Ret":1}'
expect_line sim.log 'host 1: closed by the scenario (1 received, 2 sent)'
stop_sim sim
expect_gone nav.sock

# A peer that reads nothing for a second: the host's queue fills to its
# bound, commands wait, and every text still goes out, in order, once the
# peer reads; then the host ends with its input.
: > nothing.bytes
start_peer slowpeer listen "$PWD/slow.sock" nothing.bytes 1
for i in $(seq 5000); do echo "build NaviOperateNotify $i"; done > many
run_host slow --connect "$PWD/slow.sock" --retry 5 --max-queue 1000 --linger 0 < many
wait_peer slowpeer
expect_status slow 0
expect_count slowpeer.out '^\{"Id":40900,"Type":[0-9]+\}$' 5000
seq 5000 | sed 's/.*/{"Id":40900,"Type":&}/' > want.out
cmp -s want.out slowpeer.out || fail "the texts reached the slow peer out of order or changed"
