# Bash completion of avi2bmp: its options, folders for --output, and video files for the rest.
# Installed as share/bash-completion/completions/avi2bmp, where bash-completion loads it the
# first time avi2bmp is completed.

_avi2bmp()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        -o | --output)
            _filedir -d
            return
            ;;
        --from | --to | --every)
            # A frame number or a time: nothing to offer.
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--output --quiet --from --to --every --all --list --table --help --version' \
            -- "$cur"))
        return
    fi
    # The containers people's videos come in; _filedir takes the names in capitals too.
    _filedir '@(avi|mp4|m4v|mov|qt|mkv|webm|ts|m2ts|mts|mpg|mpeg|vob|3gp|3g2|flv|wmv|asf|ogv|dv|mxf|nut|y4m)'
} && complete -F _avi2bmp avi2bmp
