#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages and the bash completion follow the programs: every
# subcommand and option that mossvale-admin's --help lists is in its English
# and its Chinese manual page and is offered by the completion, and nothing
# else is offered; the completion offers the right values and files after an
# option; every manual page is formatted by man without a warning, and a
# Chinese page (one in a zh_CN folder) shows no space between two Chinese
# characters or marks, nor after a 、 or a 。.
#
#   check-command-docs.sh MOSSVALE_ADMIN COMPLETION ADMIN_MANUAL_PAGE CHINESE_ADMIN_MANUAL_PAGE MANUAL_PAGE...
#   check-command-docs.sh --pages MANUAL_PAGE...    only how the pages format, without the programs
set -euo pipefail
export LC_ALL=C.UTF-8 MANWIDTH=200

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- How the manual pages format ----------------------------------------------

# groff turns a line break of the source into a space, which between two
# Chinese characters shows as a stray one. Formatted wide enough that no
# paragraph wraps, where a wrap could hide such a space.
stray_space='[\p{Han}\x{3000}-\x{303f}\x{ff00}-\x{ffef}] [\p{Han}\x{3000}-\x{303f}\x{ff00}-\x{ffef}]|[\x{3001}\x{3002}] '
check_formatting() {
  local page warnings stray found
  for page in "$@"; do
    warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man cannot format $page: $warnings"
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    [[ $page == */zh_CN/* ]] || continue
    found=0
    stray=$(MANWIDTH=1000 man -l "$page" 2>&1 | col -b | grep -P -- "$stray_space") || found=$?
    case $found in
      0) fail "$page shows a space between Chinese characters:
$stray" ;;
      1) ;; # none
      *) fail "cannot look for stray spaces in $page (grep -P: $found)" ;;
    esac
  done
}

if [ "${1-}" = --pages ]; then
  shift
  check_formatting "$@"
  echo "manual pages: $# formatted"
  exit 0
fi

admin=$(realpath "$1") completion=$(realpath "$2") admin_pages=("$(realpath "$3")" "$(realpath "$4")")
shift 4
pages=()
for page in "$@"; do pages+=("$(realpath "$page")"); done

# --- What --help lists ----------------------------------------------------------

# The words of a help text's section: "Subcommands:" or "Options:".
section_words() {
  awk -v section="$1:" '
    $0 == section { inside = 1; next }
    /^[^ ]/ { inside = 0 }
    inside && /^  [^ ]/ { print $1 }'
}
long_options() { section_words Options | sed 's/.*,//' | sort; }

subcommands=$("$admin" --help | section_words Subcommands | sort)
[ "$(wc -l <<<"$subcommands")" -ge 9 ] || fail "too few subcommands in --help: $subcommands"

# --- The completion ---------------------------------------------------------------

source /usr/share/bash-completion/bash_completion
source "$completion"

# What the completion offers for a command line whose last word is being typed.
offered() {
  COMP_LINE="mossvale-admin $1"
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _mossvale_admin mossvale-admin "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

same() { # what, wanted, got
  [ "$2" = "$3" ] || fail "$1: wanted
$2
got
$3"
}

same "the subcommands offered" "$(printf '%s\n' $subcommands --help --version | sort)" "$(offered ' ')"
for command in $subcommands; do
  same "the options of $command" "$("$admin" "$command" --help | long_options)" "$(offered "$command -")"
done

# Values and files after an option: a folder with a picture, a text file and
# a folder of days.
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
cd "$files"
touch year.png notes.txt && mkdir days
while IFS='|' read -r line wanted; do
  same "completing '$line'" "$(tr ' ' '\n' <<<"$wanted" | sed '/^$/d' | sort)" "$(offered "$line")"
done <<'CASES'
export --format |html json markdown pdf text
export --from |
export --to |
export --format m|markdown
import days --on-conflict r|replace
import --from |almanah lifeograph rednotebook
import --dry-run --from a|almanah
stats --keep |
stats --today |
stats --heatmap |days year.png
backup --to |days
backup --keep 3 --|--db --help --keep --to
restore |days notes.txt year.png
search 公园 |
export --db notes.txt --f|--force --format --from
in|init
CASES

# --- The manual pages -----------------------------------------------------------

# A subcommand's own block in a formatted page: from its heading in the
# subcommands' section (SUBCOMMANDS, 子命令) to the next subcommand or section.
block_of() { # command, formatted text
  awk -v command="$1" '
    /^[^ \t]/ { section = ($0 == "SUBCOMMANDS" || $0 == "子命令"); inside = 0; next }
    section && /^       [^ \t]/ { inside = ($1 == command) }
    section && inside' <<<"$2"
}

for admin_page in "${admin_pages[@]}"; do
  admin_text=$(man -l "$admin_page" 2>&1 | col -b)
  for command in $subcommands; do
    block=$(block_of "$command" "$admin_text")
    [ -n "$block" ] || fail "$admin_page has no subcommand $command"
    # --db and --help are every subcommand's, told once among the options;
    # the rest belong in the subcommand's own block.
    for option in $("$admin" "$command" --help | long_options); do
      case $option in
      --db | --help) grep -Fq -- "$option" <<<"$admin_text" || fail "$admin_page has no $option" ;;
      *) grep -Fq -- "$option" <<<"$block" || fail "$admin_page has no $option in the block of $command" ;;
      esac
    done
  done
  grep -Fq -- --version <<<"$admin_text" || fail "$admin_page has no --version"
done

check_formatting "${pages[@]}"
echo "command docs: $(wc -w <<<"$subcommands") subcommands in both manual pages of mossvale-admin and the completion; $# manual pages formatted"
