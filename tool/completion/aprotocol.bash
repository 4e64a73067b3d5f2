# bash completion for aprotocol (with bash-completion's helpers loaded).
#
# What it offers is asked of the tool when Tab is pressed
# (`aprotocol completion-words`), so a new command, option or message needs
# nothing here. An option's value is completed by the type --help names for
# it: FILE a file, DIR a directory, ADDRESS a socket path (or unix:, tcp:),
# IDS identifiers (after the commas of a list too), NAME a handler's or
# builder's name, TEXT:{a,b,...} one of the choices. The NAME after build is
# a builder's name (with or without the AProtocol prefix) or an outbound
# identifier.

# The type of option $2 of command $1 ("" for a flag; no line: unknown).
_aprotocol_type() {
    awk -F'\t' -v c="$1" -v o="$2" '
        $1 == "option" && $2 == c { n = split($3, names, ","); for (i = 1; i <= n; i++) if (names[i] == o) { print $4 "."; exit } }' \
        <<< "$_aprotocol_words"
}

# The option names of command $1, one per line.
_aprotocol_option_names() {
    awk -F'\t' -v c="$1" '$1 == "option" && $2 == c { gsub(",", "\n", $3); print $3 }' <<< "$_aprotocol_words"
}

_aprotocol_value() {  # TYPE
    case $1 in
        FILE*) _filedir ;;
        DIR*) _filedir -d ;;
        ADDRESS*)
            _filedir
            [[ $cur == *[:/]* ]] || COMPREPLY+=($(compgen -W 'unix: tcp:' -- "$cur"))
            [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *: ]] && compopt -o nospace
            ;;
        IDS*)
            # The last entry of a comma-separated list.
            local before=""
            [[ $cur == *,* ]] && before=${cur%,*},
            COMPREPLY=($(compgen -P "$before" -W "$(awk -F'\t' '($1 == "builder" || $1 == "handler") && $2 != 0 && !seen[$2]++ { print $2 }' \
                <<< "$_aprotocol_words")" -- "${cur##*,}"))
            ;;
        NAME*)
            COMPREPLY=($(compgen -W "$(awk -F'\t' '$1 == "builder" || $1 == "handler" {
                n = $3; sub(/^AProtocol/, "", n); if (!seen[n]++) print $3 "\n" n }' <<< "$_aprotocol_words")" -- "$cur"))
            ;;
        *'{'*'}'*)
            local choices=${1#*\{}
            choices=${choices%%\}*}
            COMPREPLY=($(compgen -W "${choices//,/ }" -- "$cur"))
            ;;
    esac
}

_aprotocol() {
    local cur prev words cword split
    _init_completion -s -n : || return
    local tool=${words[0]}
    [[ $tool == "~"* ]] && tool=${tool/#\~/$HOME}
    local _aprotocol_words
    _aprotocol_words=$("$tool" completion-words 2>/dev/null) || return

    # The command is the first word that names one; the words before it are
    # the tool's own options.
    local cmd="" cmd_at=0 i w
    local commands
    commands=$(awk -F'\t' '$1 == "command" { print $2 }' <<< "$_aprotocol_words")
    for ((i = 1; i < cword; i++)); do
        if grep -qxF -- "${words[i]}" <<< "$commands"; then
            cmd=${words[i]} cmd_at=$i
            break
        fi
    done

    # The value of an option: --opt VALUE, or --opt=VALUE (split above).
    local type
    if [[ $prev == -* ]]; then
        type=$(_aprotocol_type "$cmd" "$prev")
        if [[ -n $type && $type != . ]]; then
            _aprotocol_value "${type%.}"
            return
        fi
    fi
    $split && return

    if [[ $cur == -* && ( -z $cmd || $cmd != build ) ]]; then
        COMPREPLY=($(compgen -W "$(_aprotocol_option_names "$cmd")" -- "$cur"))
        return
    fi
    if [[ -z $cmd ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi

    # The words after the command that are neither options nor their values.
    local nargs=0
    for ((i = cmd_at + 1; i < cword; i++)); do
        w=${words[i]}
        if [[ $w == -* ]] && ! [[ $cmd == build && nargs -gt 0 ]]; then
            type=$(_aprotocol_type "$cmd" "$w")
            [[ -n $type && $type != . && $w != *=* ]] && ((i++))
        else
            ((nargs++))
        fi
    done

    case $cmd in
        build)
            # NAME first; after it every word is the builder's, and only
            # --help means something to the tool.
            if ((nargs == 0)); then
                if [[ $cur == -* ]]; then
                    COMPREPLY=($(compgen -W "$(_aprotocol_option_names build)" -- "$cur"))
                else
                    COMPREPLY=($(compgen -W "$(awk -F'\t' '$1 == "builder" {
                        n = $3; sub(/^AProtocol/, "", n); print $2; if (!seen[n]++) print $3 "\n" n }' \
                        <<< "$_aprotocol_words")" -- "$cur"))
                fi
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--help' -- "$cur"))
            fi
            ;;
        *)
            # A positional argument of the command, by its type.
            type=$(awk -F'\t' -v c="$cmd" '$1 == "argument" && $2 == c { print $4; exit }' <<< "$_aprotocol_words")
            [[ -n $type ]] && _aprotocol_value "$type"
            ;;
    esac
} &&
    complete -F _aprotocol aprotocol
