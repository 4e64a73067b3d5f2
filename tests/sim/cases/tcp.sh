# TCP on the loopback address: port 0 lets the simulator choose one, which
# it logs; the host reaches it there.
start_sim sim --listen tcp:127.0.0.1:0 || return
addr=$(sed -n 's/^aprotocol simulate: listening on \(tcp:127\.0\.0\.1:[0-9][0-9]*\), .*/\1/p' sim.log)
case $addr in
  tcp:127.0.0.1:0 | "") fail "no port was chosen: '$addr'" ;;
esac
printf 'build GoHomeReq 1\nwait 30402\n' > commands
run_host host --connect "$addr" --linger 0 < commands
expect_status host 0
expect_line host.err "aprotocol host: connected to $addr"
expect_count host.out '^\{"line":[0-9]+,"id":30402,"handler":"AProtocolGoHomeRcv","values":\{"ret":0\}\}$' 1
stop_sim sim
expect_line sim.log 'aprotocol simulate: stopped; 1 host served'
