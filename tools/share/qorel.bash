# bash completion for qorel(1): subcommands, their options, and the values
# of the options that take one of a few words.

_qorel() {
  local cur prev words cword
  _init_completion || return

  local commands="ls lint render translate tv pack unpack preview pages matrix diff schema"
  local others="--device --edition --app-version --runtime-flag --flag
    --no-bundle-flags --no-global-flags --lang --max-depth --clean-empty"
  local context="--platform $others"

  local command="" i
  for ((i = 1; i < cword; i++)); do
    if [[ " $commands " == *" ${words[i]} "* ]]; then
      command=${words[i]}
      break
    fi
  done

  case $prev in
    --platform | --platforms)
      COMPREPLY=($(compgen -W "UWP iOS tvOS Droid SkiaMacOS" -- "$cur"))
      return ;;
    --family)
      COMPREPLY=($(compgen -W "keyboard xbox androidtv cec siri" -- "$cur"))
      return ;;
    --form)
      COMPREPLY=($(compgen -W "handheld desktop tv" -- "$cur"))
      return ;;
    --clean-empty)
      COMPREPLY=($(compgen -W "true false" -- "$cur"))
      return ;;
    -o | --output)
      if [[ $command == unpack ]]; then _filedir -d; else _filedir; fi
      return ;;
    --device | --edition | --app-version | --runtime-flag | --flag | --lang | --max-depth | \
      --keys | --columns | --rows | --port | --versions | --editions | --flags)
      return ;;
  esac

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi

  local options="--help"
  case $command in
    lint) options+=" --format --json --strict --quiet --max-warnings --config --list-rules --memory-limit" ;;
    render) options+=" $context --all --json" ;;
    translate) options+=" --lang" ;;
    tv) options+=" $context --keys --family --columns --rows --json -i --interactive" ;;
    pack) options+=" -o --output --zlib" ;;
    unpack) options+=" -o --output" ;;
    preview) options+=" $context -o --output --form --columns --watch --port" ;;
    pages | diff) options+=" $others" ;;
    matrix) options+=" $others --platforms --versions --editions --flags --json" ;;
    schema)
      [[ $cur != -* ]] && COMPREPLY=($(compgen -W "template strings ffqo" -- "$cur")) && return ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ $command == pack ]]; then
    _filedir -d
  else
    _filedir
  fi
}
complete -F _qorel qorel
