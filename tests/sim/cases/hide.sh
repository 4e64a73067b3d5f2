# --hide keeps a streamed drive off the screen: those deliveries and the
# library's log lines for them (the positions' level-8 Ok lines) are
# counted, not printed, and a wait still sees them.
start_sim sim --listen "$PWD/nav.sock" --rate 200 || return
printf 'wait 30409 10\n' > hide-commands
run_host hidden --connect "unix:$PWD/nav.sock" --text --log-level 8 --hide 30409,30600-30699 --linger 0.5 < hide-commands
expect_status hidden 0
expect_match hidden.err '^aprotocol host: stdin:1: wait 30409: passed '
expect_no_match hidden.out '^[0-9]+: (30409|306[0-9][0-9]) '
expect_match hidden.out '^[0-9]+: 30000 AProtocolUUIDReqResponse$'
expect_match hidden.err '^  filtered +[1-9][0-9]*  identifiers in --hide 30409,30600-30699$'
expect_no_match hidden.err 'Vela Rcv (Nema|Speed) Ok'
expect_match hidden.err '^aprotocol host: [1-9][0-9]* library log lines? of identifiers in --hide not shown$'
# what is not hidden still logs: the version's level-8 Ok line
expect_match hidden.err 'Vela Rcv AutoVersion Ok'
run_host shown --connect "unix:$PWD/nav.sock" --text --log-level 8 --hide 30409 --linger 0.5 < hide-commands
expect_status shown 0
expect_match shown.err 'Vela Rcv Nema Ok'
run_host bad-hide --connect "unix:$PWD/nav.sock" --hide 30409- < /dev/null
expect_status bad-hide 2
stop_sim sim
