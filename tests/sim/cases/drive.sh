# The default scenario end to end over a Unix socket: a host asks the way
# home and searches by keyword; the answers come back through the library to
# their callbacks, and so does the guidance of the streamed drive.
start_sim sim --listen "$PWD/nav.sock" --rate 400 || return
cat > commands <<'COMMANDS'
# turn-by-turn guidance from the drive, first: a wait counts what came since
# the last one, and a slow host may find the whole drive read by then
wait 30409 10
# the way home, a keyword search, a display area that comes back in the answer
build GoHomeReq 1
wait 30402
build KeyWordSearchReq '{"szKeyWord":"国家体育场","n32ResultCnt":10}'
wait 30500
build ResolutionChangeReq '{"n32Left":0,"n32Top":0,"n32Width":1280,"n32Height":720}'
wait 30703
COMMANDS
run_host host --connect "unix:$PWD/nav.sock" --retry 5 --linger 0.1 < commands
expect_status host 0

# what the host sent, and the simulator's answers to it
expect_line host.err 'aprotocol host: sent {"Id":40402,"IsGuide":1}'
expect_line host.err 'aprotocol host: sent { "Id": 40500, "KeyWord": "国家体育场", "Lon": 0.000000, "Lat": 0.000000, "ResultCnt": 10, "SearchCity": "" }'
expect_line sim.log 'host 1 < {"Id":40402,"IsGuide":1}'
grep -A1 -F 'host 1 < {"Id":40402,"IsGuide":1}' sim.log > gohome.log
expect_line gohome.log 'host 1 > {"Id":30402,"Ret":0}'
grep -A1 -F 'host 1 < { "Id": 40500, "KeyWord": "国家体育场"' sim.log > search.log
expect_match search.log '^host 1 > \{"Id":30500,"Ret":0,"Data":\[\{"Lon":116.396584,'
expect_line sim.log 'host 1 > {"Id":30703,"Ret":1,"left":0,"top":0,"width":1280,"height":720}'

# the deliveries, as `aprotocol decode` prints them
expect_match host.out '^\{"line":[0-9]+,"id":30402,"handler":"AProtocolGoHomeRcv","values":\{"ret":0\}\}$'
expect_match host.out '^\{"line":[0-9]+,"id":30500,"handler":"AProtocolSearchResultRcv","values":\{"ret":0,"list":\[\{"f32Lon":116.39658,"f32Lat":39.992878,"f32ShowLon":0,"f32ShowLat":0,"szReserved":"","szName":"国家体育场",'
expect_match host.out '^\{"line":[0-9]+,"id":30703,"handler":"AProtocolResolutionChangeRcv","values":\{"ret":1,"resolution":\{"n32Left":0,"n32Top":0,"n32Width":1280,"n32Height":720\}\}\}$'
expect_match host.out '^\{"line":[0-9]+,"id":30409,"handler":"AProtocolTBTNotify","values":\{"info":\{"uType":1,"szCurRoadName":"学院路","szNextRoadName":"Xueyuan Qiao Ramp",'
# the drive's first texts, in order, from the moment the host connected
head -n 3 host.out > first.out
expect_line first.out '{"line":1,"id":30000,"handler":"AProtocolUUIDReqResponse","values":{}}'
# the default stream is a clean drive: by the guidance the host has read past
# the start-up and the search, and nothing it read was dropped
expect_no_match host.err 'dropped:'
expect_match host.err '^aprotocol: ([0-9]+) messages read, \1 delivered, 0 dropped$'

stop_sim sim
expect_gone nav.sock

# The texts a host drops, streamed: each of examples/oddities.jsonl's, in
# decode's words, with the line of the stream it came on.
cp "$examples/oddities.jsonl" .
echo '{"stream": "oddities.jsonl", "rate": 400}' > odd.jsonl
start_sim odd --listen "$PWD/nav.sock" --scenario odd.jsonl || return
run_host odd-host --connect "unix:$PWD/nav.sock" --retry 5 --linger 1 < /dev/null
expect_status odd-host 0
stop_sim odd
expect_gone nav.sock
grep -h '^# dropped: ' oddities.jsonl | sed 's/^# //' | sort > named.drops
sed -nE 's/^<peer>:[0-9]+: (dropped: .*)$/\1/p' odd-host.err | sort > given.drops
[ -s named.drops ] && cmp -s named.drops given.drops ||
  fail "the host's drops of oddities.jsonl are not the ones its comments name: $(diff named.drops given.drops)"
expect_line odd-host.err 'aprotocol: 5 messages read, 0 delivered, 5 dropped'
expect_line sim.log 'host 1: connected'
expect_match sim.log '^host 1: disconnected \([0-9]+ received, [0-9]+ sent\)$'
expect_line sim.log 'aprotocol simulate: stopped; 1 host served'
