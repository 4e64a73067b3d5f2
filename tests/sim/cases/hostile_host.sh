# The simulator facing hosts that misbehave: garbage, a line over its limit,
# a line cut off by the end of the connection, and a flood of requests from
# a host that reads nothing for a while. It logs each, answers what is sound,
# holds the flood back without losing an answer, keeps serving another host
# meanwhile, and serves the next host afterwards.
start_sim sim --listen "$PWD/nav.sock" --max-line 256 --max-queue 4096 --rate 1000 || return

{
  echo 'send not JSON'
  printf 'send {"Id":40402,"Pad":"%s"}\n' "$(head -c 300 /dev/zero | tr '\0' x)"
  echo 'send [40402]'
  echo 'send {"Id":"40402"}'
  echo 'send {"Id":40402} and more'
  echo 'send {"Id":40001,"IllumiStatus":1}'
  printf 'send \001\033[2J\n'
  echo 'build GoHomeReq 0'
  echo 'wait 30402'
} > garbage
run_host garbage --connect "$PWD/nav.sock" --linger 0 < garbage
expect_status garbage 0
expect_match sim.log '^host 1 < not JSON: not JSON \(json-c: .*\), no answer$'
expect_line sim.log 'host 1 < (a line longer than 256 bytes (--max-line): skipped)'
expect_line sim.log 'host 1 < [40402]: not a JSON object but an array, no answer'
expect_line sim.log 'host 1 < {"Id":"40402"}: its "Id" is a string; builders write an integer, no answer'
expect_line sim.log 'host 1 < {"Id":40402} and more: text after the JSON object, which no builder writes, no answer'
expect_line sim.log 'host 1 < {"Id":40001,"IllumiStatus":1}: no rule, no answer'
expect_match sim.log '^host 1 < \\x01\\x1b\[2J: not JSON'
expect_line sim.log 'host 1 < {"Id":40402,"IsGuide":0}'
expect_count sim.log '^host 1 > \{"Id":30402,"Ret":0\}$' 1
expect_count garbage.out '"id":30402,' 1

# A NUL byte inside a line (named as decode and host name it), and a line
# cut off by the end of the connection.
printf '{"Id":40402,"IsGuide":1}\n{"Id":40402,\0"IsGuide":1}\n{"Id":40402,"IsGu' > cut.bytes
start_peer cut connect "$PWD/nav.sock" cut.bytes
wait_peer cut
expect_line sim.log 'host 2: the connection ended inside a line; that line is lost'
expect_line sim.log 'host 2 < {"Id":40402,\x00"IsGuide":1}: a NUL byte inside the text, at byte 13 of 25, no answer'
expect_match sim.log '^host 2: disconnected \(2 received, [0-9]+ sent\)$'

# The flood: 20000 requests, nothing read for 3 s (time for the next host
# to start and connect meanwhile, on a loaded machine too).
for _ in $(seq 20000); do echo '{"Id":40402,"IsGuide":1}'; done > flood.bytes
start_peer flood connect "$PWD/nav.sock" flood.bytes 3
wait_for sim.log '^host 3: connected'
# meanwhile another host is served at once
printf 'build GoOfficeReq 1\nwait 30403 3\n' > office
SECONDS=0
run_host office --connect "$PWD/nav.sock" --linger 0 < office
expect_status office 0
[ "$SECONDS" -lt 10 ] || fail "the flood held up another host"
# while the flooding host read nothing, its requests were not all read either
held=$(awk '/^host 4: connected/ { exit } /^host 3 </ { n++ } END { print n + 0 }' sim.log)
[ "$held" -lt 20000 ] || fail "the simulator read the whole flood without its answers going out"
expect_match office.out '"id":30403,"handler":"AProtocolGoOfficeRcv","values":\{"ret":0\}\}$'
wait_peer flood
expect_line flood.perr 'sim_peer: sent 500000 of 500000 bytes'
expect_count flood.out '^\{"Id":30402,"Ret":0\}$' 20000
# the peer stopped sending when it was done: answered, it was let go
expect_match sim.log '^host 3: disconnected \(20000 received, [0-9]+ sent\)$'

# and the next host is served as the first was
printf 'build GoHomeReq 1\nwait 30402\n' > next
run_host next --connect "$PWD/nav.sock" --linger 0 < next
expect_status next 0
expect_count next.out '"id":30402,"handler":"AProtocolGoHomeRcv"' 1
expect_line sim.log 'host 5 < {"Id":40402,"IsGuide":1}'

stop_sim sim
expect_gone nav.sock
expect_line sim.log 'aprotocol simulate: stopped; 5 hosts served'
