# Every rule of the default scenario, its stream left out: the request is
# built from the command line with plain values (0, a short text, {} for a
# record) and sent, and the host waits for the rule's first answer.
grep -v '"stream"' "$examples/default-scenario.jsonl" > rules.jsonl
# shellcheck disable=SC2086  # the emulator may come with its own options
tool_run() { ${APROTOCOL_TOOL_EMULATOR:-} "$tool" "$@"; }
: > commands
rules=0
while IFS= read -r rule; do
  name=$(grep -oE '^\{"on":"[A-Za-z]+"' <<< "$rule" | sed -E 's/.*:"//; s/"$//')
  answer=$(grep -oE '"send":\[?\{"Id":[0-9]+' <<< "$rule" | grep -oE '[0-9]+$')
  [ -n "$name" ] || continue
  [ -n "$answer" ] || { fail "rule without an answer: $rule"; continue; }
  args=()
  in_args=0
  while IFS= read -r line; do
    [ "$line" = "Arguments, in the builder's order:" ] && { in_args=1; continue; }
    [ $in_args = 1 ] || continue
    case $line in
      "  "[A-Z]*)
        case $(sed -E 's/^  [A-Z_]+ +//' <<< "$line") in
          JSON*) args+=("'{}'") ;;
          text*) args+=(x) ;;
          *) args+=(0) ;;
        esac ;;
    esac
  done < <(tool_run build "$name" --help)
  echo "build $name ${args[*]}" >> commands
  echo "wait $answer 5" >> commands
  rules=$((rules + 1))
done < <(grep '^{"on"' rules.jsonl)
[ "$rules" -gt 0 ] && [ "$rules" = "$(grep -c '^{"on"' rules.jsonl)" ] ||
  fail "$rules rules understood of $(grep -c '^{"on"' rules.jsonl)"
start_sim answers --listen "$PWD/nav.sock" --scenario rules.jsonl || return
run_host answers --connect "$PWD/nav.sock" --linger 0 < commands
expect_status answers 0
expect_no_match answers.err ': no [0-9]+ came'
stop_sim answers
