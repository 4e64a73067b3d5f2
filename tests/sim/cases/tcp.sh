# TCP on the loopback address: port 0 lets the simulator choose one, which
# it logs; the host reaches it there. With --serve 1 the simulator ends by
# itself once that host has gone.
start_sim sim --listen tcp:127.0.0.1:0 --serve 1 || return
addr=$(sed -n 's/^aprotocol simulate: listening on \(tcp:127\.0\.0\.1:[0-9][0-9]*\), .*/\1/p' sim.log)
case $addr in
  tcp:127.0.0.1:0 | "") fail "no port was chosen: '$addr'" ;;
esac
printf 'build GoHomeReq 1\nwait 30402\n' > commands
run_host host --connect "$addr" --linger 0 < commands
expect_status host 0
expect_line host.err "aprotocol host: connected to $addr"
expect_count host.out '^\{"line":[0-9]+,"id":30402,"handler":"AProtocolGoHomeRcv","values":\{"ret":0\}\}$' 1
end_sim sim
expect_match sim.log '^host 1: disconnected \(1 received, [0-9]+ sent\)$'
expect_line sim.log 'aprotocol simulate: stopped; 1 host served'
