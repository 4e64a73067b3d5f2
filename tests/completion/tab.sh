#!/usr/bin/env bash
# Completion as a user gets it: an interactive shell in tmux, with the
# completion loaded as on a Debian machine (bash: bash-completion's
# bash_completion first; zsh: compinit with the function on fpath), types
# each case's text, presses Tab (twice for a list) and reads the screen.
# A case waits up to 20 s for its screen, for a loaded machine.
#   tab.sh bash|zsh TOOL COMPLETION_FILE
# The tool is on PATH as `aprotocol` (through $APROTOCOL_TOOL_EMULATOR in a
# cross build); the shell runs in a directory of its own with a capture and a
# scenario in it, for the file names.
set -u
shell=$1 tool=$2 completion=$3
for p in tmux "$shell"; do command -v "$p" >/dev/null || { echo "$p not found (scripts/deps installs it)"; exit 1; }; done
work=$(mktemp -d)
sock=aprotocol-tab-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/cwd" "$work/zsh"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${APROTOCOL_TOOL_EMULATOR:-}" "$tool" > "$work/bin/aprotocol"
chmod +x "$work/bin/aprotocol"
echo '{"Id":30900,"HeartBeat":1}' > "$work/cwd/capture.jsonl"
echo '{"on":"GoHomeReq","send":{"Id":30402,"Ret":0}}' > "$work/cwd/rules.jsonl"

case $shell in
  bash)
    [ -f /usr/share/bash-completion/bash_completion ] || { echo "bash-completion is not installed"; exit 1; }
    cat > "$work/rc" <<RC
source /usr/share/bash-completion/bash_completion
source '$completion'
PS1='\$ '
RC
    start="bash --noprofile --rcfile '$work/rc' -i" ;;
  zsh)
    cp "$completion" "$work/zsh/_aprotocol"
    cat > "$work/zsh/.zshrc" <<RC
fpath=('$work/zsh' \$fpath)
autoload -Uz compinit && compinit -u -D
PROMPT='\$ '
RC
    start="env ZDOTDIR='$work/zsh' zsh -i" ;;
  *) echo "unknown shell $shell"; exit 2 ;;
esac

# One session stays for the whole run, so that the server does not exit
# (and race the next case's start) each time a case's session ends.
tmux -L "$sock" -f /dev/null new-session -d -s keep 'sleep 3600' || { echo "tmux does not start"; exit 1; }

screen() { tmux -L "$sock" capture-pane -p -t "$1"; }
# The line being typed: the last line of the screen that starts with the prompt.
typed_line() { screen "$1" | grep -E '^\$( |$)' | tail -n 1 | sed 's/[[:space:]]*$//'; }

fail=0
n=0
# TEXT TYPED | what the line must become after Tab, or "list: A B ..." for
# the candidates a second Tab must show | what zsh makes of it, where it
# differs (a long option that takes a value completes to --name=; a list
# shows the descriptions).
while IFS='|' read -r typed want zsh_want; do
  [ -n "$typed" ] || continue
  [ "$shell" = zsh ] && [ -n "$zsh_want" ] && want=$zsh_want
  n=$((n + 1))
  s=case$n
  tmux -L "$sock" new-session -d -s "$s" -x 200 -y 50 -c "$work/cwd" \
    "env -i HOME='$work' TERM=screen PATH='$work/bin:/usr/bin:/bin' $start" || { echo "tmux: no session"; exit 1; }
  for _ in $(seq 400); do typed_line "$s" | grep -q '^\$$' && break; sleep 0.05; done
  tmux -L "$sock" send-keys -t "$s" -l "$typed"
  tmux -L "$sock" send-keys -t "$s" Tab
  ok=0
  case $want in
    list:*)
      sleep 0.3
      tmux -L "$sock" send-keys -t "$s" Tab
      for _ in $(seq 400); do
        shown=$(screen "$s")
        ok=1
        for c in ${want#list:}; do grep -qw -- "$c" <<< "$shown" || ok=0; done
        [ $ok = 1 ] && break
        sleep 0.05
      done ;;
    *)
      for _ in $(seq 400); do
        [ "$(typed_line "$s")" = "\$ $want" ] && { ok=1; break; }
        sleep 0.05
      done ;;
  esac
  if [ $ok != 1 ]; then
    echo "$shell: '$typed' + Tab: wanted '$want'; the screen:"
    screen "$s" | sed '/^$/d; s/^/    /'
    fail=1
  fi
  tmux -L "$sock" kill-session -t "$s"
done <<'CASES'
aprotocol build GoH|aprotocol build GoHomeReq
aprotocol build AProtocolRoutePref|aprotocol build AProtocolRoutePreferSet
aprotocol build 4041|list: 40410 40411 40412 40413
aprotocol build GoHomeReq --h|aprotocol build GoHomeReq --help
aprotocol build --log-level 9 GoOff|aprotocol build --log-level 9 GoOfficeReq
aprotocol dec|aprotocol decode
aprotocol lin|aprotocol lint
aprotocol decode cap|aprotocol decode capture.jsonl
aprotocol decode --te|aprotocol decode --text
aprotocol list --|list: --json --markdown --missing --records|list: --json --markdown --missing --records fields
aprotocol simulate --scen|aprotocol simulate --scenario|aprotocol simulate --scenario=
aprotocol simulate --scenario=ru|aprotocol simulate --scenario=rules.jsonl
aprotocol simulate --scenario ru|aprotocol simulate --scenario rules.jsonl
aprotocol host --connect u|aprotocol host --connect unix:
aprotocol host --dir o|aprotocol host --dir out
aprotocol simulate --replay cap|aprotocol simulate --replay capture.jsonl
aprotocol --vers|aprotocol --version
aprotocol --color al|aprotocol --color always
aprotocol --color=ne|aprotocol --color=never
aprotocol --color never dec|aprotocol --color never decode
aprotocol report --dygraphs /usr/sha|aprotocol report --dygraphs /usr/share/
aprotocol report -o cap|aprotocol report -o capture.jsonl
aprotocol decode --id 3040|list: 30400 30402 30409
aprotocol decode --id 30409,3060|list: 30600 30603 30606
aprotocol schema 40402,3040|list: 30400 30402 30409
aprotocol host --hide 4041|list: 40410 40413
aprotocol decode --handler HeartB|aprotocol decode --handler HeartBeatRcv
CASES
[ $fail = 0 ] && echo "$shell: $n completions as typed"
exit $fail
