# host --id and --dir: what the host prints, received and sent, is filtered;
# the summaries say how much was left out and why; waits still see every
# text. A list or direction that is none is a usage error.
# at 20 texts a second the drive reaches its own 30404 (its 155th text) long
# after the hosts are through
start_sim sim --listen "$PWD/nav.sock" --rate 20 --serve 3 || return
printf 'build GoHomeReq 1\nbuild GuideRemainReq\nwait 30404\nwait 30409 10\n' > commands

run_host ids --connect "unix:$PWD/nav.sock" --text --id 30402,30404-30404,40404 --linger 0.2 < commands
expect_status ids 0
# (the stream runs from the moment the host connects, so the answers' line
# numbers depend on when they came)
expect_match ids.out '^[0-9]+: 30402 AProtocolGoHomeRcv ret=0$'
expect_match ids.out '^[0-9]+: 30404 AProtocolGuidRemainResult '
expect_count ids.out . 2
expect_line ids.err 'aprotocol host: sent {"Id":40404}'
expect_no_match ids.err 'sent \{"Id":40402'
expect_match ids.err '^aprotocol host: stdin:4: wait 30409: passed'
expect_match ids.err '^aprotocol: [0-9]+ messages read, 2 delivered, [0-9]+ dropped, [0-9]+ filtered out$'
expect_match ids.err '^  filtered +[0-9]+  identifiers not in --id 30402,30404,40404$'
expect_line ids.err 'aprotocol host: 2 texts sent, 1 not shown (--id 30402,30404,40404)'
# what was read adds up: delivered, dropped and filtered out
awk '/^aprotocol: [0-9]+ messages read/ { if ($2 != $5 + $7 + $9) { print; exit 1 } }' ids.err \
  || fail "the host's summary does not add up: $(grep '^aprotocol: ' ids.err)"

run_host in --connect "unix:$PWD/nav.sock" --dir in --linger 0.2 < commands
expect_status in 0
expect_match in.out '"id":30402,"handler":"AProtocolGoHomeRcv"'
expect_no_match in.err 'aprotocol host: sent '
expect_line in.err 'aprotocol host: 2 texts sent, 2 not shown (--dir in)'
expect_match in.err '^aprotocol: [0-9]+ messages read, [0-9]+ delivered, [0-9]+ dropped, 0 filtered out$'

run_host out --connect "unix:$PWD/nav.sock" --dir out --linger 0.2 < commands
expect_status out 0
expect_count out.out . 0
expect_line out.err 'aprotocol host: sent {"Id":40402,"IsGuide":1}'
expect_line out.err 'aprotocol host: sent {"Id":40404}'
expect_line out.err 'aprotocol host: 2 texts sent, 0 not shown'
expect_match out.err '^  filtered +[0-9]+  the other direction \(--dir out\)$'
end_sim sim

for bad in "--dir sideways" "--id 30409-30400" "--id x"; do
  # shellcheck disable=SC2086
  bounded 10 ${APROTOCOL_TOOL_EMULATOR:-} "$tool" host --connect "$PWD/none.sock" $bad < /dev/null > bad.out 2> bad.err
  status=$?
  [ "$status" = 2 ] || fail "host $bad: status $status, expected 2 (usage)"
  expect_no_match bad.err 'cannot connect'
done
