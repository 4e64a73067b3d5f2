# Scenarios from files: rules with a delay, members taken from the request
# or left out, a request answered by nothing, a looped stream and the rate
# given on the command line; the host's waits, one that sees nothing and one
# for a message that came before it began. Then the default scenario read
# from examples/, its capture found beside it, and a burst of requests whose
# answers outgrow the simulator's queue.
cat > mine.jsonl <<'SCENARIO'
# zoom and overview share one rule; the answer waits 0.4 s
{"on": [40301, "OverViewSwitchReq"], "send": {"Id": 30301, "Zoom": "$ZoomIn", "Ret": "$Absent", "Scale": 4, "Note": "$$5"}, "delay": 0.4}
{"on": "GoHomeReq", "send": []}

{"stream": "two.jsonl", "rate": 5, "loop": true}
SCENARIO
printf '{"Id":30900,"HeartBeat":1}\n# a comment, and a blank line\n\n{"Id":30308,"ScaleStatus":2}\n' > two.jsonl
start_sim sim --listen "$PWD/nav.sock" --scenario mine.jsonl --rate 40 || return
expect_line sim.log "aprotocol simulate: listening on unix:$PWD/nav.sock, scenario mine.jsonl (2 rules, stream two.jsonl: 2 texts at 40 Hz)"
cat > commands <<'COMMANDS'
build GoHomeReq 1
build ZoomMapReq 0
wait 30301 0.2
wait 30301 3
build OverViewSwitchReq 7
wait 30301 3
sleep 0.3
# heartbeats came during the sleep: this wait is over at once
wait 30900 0.001
COMMANDS
run_host host --connect "$PWD/nav.sock" --linger 0 < commands
expect_status host 1
expect_match host.err '^aprotocol host: stdin:3: wait 30301: no 30301 came(, nor anything else|; what came: [0-9]+.*)$'
expect_count host.err 'no [0-9]+ came' 1
expect_line sim.log 'host 1 < {"Id":40402,"IsGuide":1}'
expect_no_match sim.log '^host 1 > \{"Id":30402'
expect_line sim.log 'host 1 > {"Id":30301,"Zoom":0,"Scale":4,"Note":"$5"}'
expect_line sim.log 'host 1 > {"Id":30301,"Scale":4,"Note":"$5"}'
expect_count host.out '"id":30301,"handler":"AProtocolZoomMapResponse"' 2
# the two texts again and again, at 40 a second, for well over a second
beats=$(grep -c '"id":30900,' host.out)
scales=$(grep -c '"id":30308,' host.out)
[ "$beats" -ge 5 ] && [ "$scales" -ge 5 ] || fail "the stream did not loop: $beats heartbeats, $scales scales"
stop_sim sim

start_sim disk --listen "$PWD/nav.sock" --scenario "$examples/default-scenario.jsonl" --rate 400 || return
expect_match disk.log "^aprotocol simulate: listening on unix:$PWD/nav.sock, scenario $examples/default-scenario.jsonl \(31 rules, stream drive.jsonl: 334 texts at 400 Hz\)$"
# (the guidance first: a slow host may find the whole drive read by the time
# the answer's wait is over, and a wait counts only what came after the last)
printf 'wait 30409 10\nbuild GoOfficeReq 1\nwait 30403\n' > commands
run_host office --connect "$PWD/nav.sock" --linger 0 < commands
expect_status office 0
expect_count office.out '"id":30403,"handler":"AProtocolGoOfficeRcv","values":\{"ret":0\}' 1
expect_match office.out '"id":30409,"handler":"AProtocolTBTNotify"'
stop_sim disk
expect_gone nav.sock

# A burst of requests whose answers are many times the simulator's queue,
# with no stream to wake it: every one is answered, in order.
grep -F '{"on":"KeyWordSearchReq",' "$examples/default-scenario.jsonl" > burst.jsonl
echo '{"on": "GoOfficeReq", "send": {"Id": 30403, "Ret": 0}}' >> burst.jsonl
start_sim burst --listen "$PWD/nav.sock" --scenario burst.jsonl --max-queue 2000 || return
for _ in $(seq 300); do echo "build KeyWordSearchReq '{\"n32ResultCnt\":10}'"; done > commands
printf 'build GoOfficeReq 1\nwait 30403 10\n' >> commands
run_host bursting --connect "$PWD/nav.sock" --linger 0 < commands
expect_status bursting 0
expect_count bursting.out '"id":30500,"handler":"AProtocolSearchResultRcv","values":\{"ret":0,"list":\[\{' 300
expect_match bursting.out '^\{"line":301,"id":30403,'
stop_sim burst

# Rules that name 200,000 identifiers each are read in a moment (each
# identifier is looked up once), and the last of them still answers; a
# repeat across rules is still named.
awk 'BEGIN { for (r = 0; r < 2; r++) { printf "{\"on\": [%d", 40402 + r; for (i = 1; i < 200000; i++) printf ", %d", 40402 + r; printf "], \"send\": {\"Id\": %d, \"Ret\": 0}}\n", 30402 + r } }' > many.jsonl
SECONDS=0
start_sim many --listen "$PWD/nav.sock" --scenario many.jsonl || return
[ "$SECONDS" -lt 10 ] || fail "two rules of 200,000 identifiers took $SECONDS s to read"
expect_line many.log "aprotocol simulate: listening on unix:$PWD/nav.sock, scenario many.jsonl (2 rules)"
printf 'build GoOfficeReq 1\nwait 30403\n' | run_host many --connect "$PWD/nav.sock" --linger 0
expect_status many 0
stop_sim many
sed -n 1p many.jsonl > twice.jsonl
sed -n 1p many.jsonl >> twice.jsonl
bounded 20 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" simulate --listen "$PWD/nav.sock" --scenario twice.jsonl > out 2> err
[ "$(cat err)" = 'aprotocol: twice.jsonl:2: 40402 already has its rule, on line 1' ] || fail "a repeated rule: said '$(cat err)'"
