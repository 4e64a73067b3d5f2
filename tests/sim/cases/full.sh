# Hosts that connect and never send a byte fill the simulator: the next one
# is told so in one line and let go at once, instead of waiting in the
# listen queue behind them; once they have gone, a host is served again.
echo '{"on": "GoHomeReq", "send": {"Id": 30402, "Ret": 0}}' > quiet.jsonl
start_sim full --listen "$PWD/full.sock" --scenario quiet.jsonl || return
echo 'sleep 10' > idle.commands
idle=()
for i in $(seq 8); do
  run_host "idle$i" --connect "$PWD/full.sock" --linger 0 < idle.commands &
  idle+=("$!")
done
wait_for full.log '^host [0-9]+: connected' 8 || return
: > nothing
SECONDS=0
start_peer ninth connect "$PWD/full.sock" nothing
wait_peer ninth
[ "$SECONDS" -lt 8 ] || fail "the ninth host waited $SECONDS s to be let go"
expect_line ninth.out 'aprotocol simulate: full, 8 hosts are served already; try again later'
expect_line full.log 'aprotocol simulate: a host turned away: 8 hosts are served already'
expect_no_match full.log '^host 9: connected'
for p in "${idle[@]}"; do wait "$p"; done
for i in $(seq 8); do expect_status "idle$i" 0; done
printf 'build GoHomeReq 1\nwait 30402\n' > served.commands
run_host served --connect "$PWD/full.sock" --linger 0 < served.commands
expect_status served 0
expect_line full.log 'host 9: connected'
stop_sim full
