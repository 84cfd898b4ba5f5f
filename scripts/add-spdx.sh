#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every source file of the project the line that states its licence,
# "SPDX-License-Identifier: GPL-3.0-or-later", in the file's own comment
# syntax: first in C++ and resource files, under the "#!" line in scripts.
# A file that has the line already is left as it is, so running it again
# changes nothing.
#   add-spdx.sh [FILE...]           adds the line to FILE..., or to every source file
#   add-spdx.sh --check [FILE...]   names each file without it; fails if any
# The project's files are those git tracks, and new ones it does not
# ignore: every one of them either carries the line in its own comment
# syntax (C++ and resource files, scripts with or without an extension,
# CMake and build files, catalogues, manual pages, desktop and XML files,
# registry exports, fuzzing dictionaries) or is of a kind that cannot or
# need not, named in exempt_reason below with why. A file of neither kind
# fails the check, so that nothing the project ships goes unseen.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
identifier='SPDX-License-Identifier: GPL-3.0-or-later'

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

# Sets comment to what carries the line in FILE, "START|END", or to nothing
# for a file of no kind the line is given to. A script is known by its "#!"
# line whatever its name. (These set variables rather than print, so that
# a check of the whole tree starts no process for each file.)
comment_of() {
  comment=
  case $1 in
    *.cpp | *.h | *.h.in | *.rc) comment='//|' ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.bash-completion) comment='#|' ;;
    *.po | */LINGUAS | *.desktop | *.dict | *.rules) comment='#|' ;;
    */.clang-format | */.gitignore | */.git-blame-ignore-revs | */known_wine_quirks.txt) comment='#|' ;;
    *.reg) comment=';|' ;;
    *.xml | *.manifest) comment='<!--| -->' ;;
    *.1.in) comment='.\"|' ;;
    *)
      first_line "$1"
      if [ "${first:0:2}" = '#!' ]; then comment='#|'; fi
      ;;
  esac
}

# Sets reason to why FILE carries no line, for the kinds that need none;
# to nothing for the others.
exempt_reason() {
  reason=
  case /$1 in
    *.png | *.xpm) reason='an image, whose bytes are drawn as they stand' ;;
    *.md) reason='a page for people, whose first lines are its own' ;;
    */tests/fuzz/seeds/*) reason="a fuzzer's input, read byte for byte" ;;
    */po/fettarola.pot) reason='written by xgettext from the sources, which carry the line' ;;
    */packaging/changelog) reason="Debian's changelog format has no comments" ;;
    */packaging/copyright | */packaging/copyright.txt.in) reason='the statement of the licence itself' ;;
  esac
}

# Sets first to FILE's first line.
first_line() {
  first=
  IFS= read -r first <"$1" || true
}

# Whether FILE's first line must stay first: a "#!" line, an XML
# declaration, a registry export's header.
keeps_first_line() {
  first_line "$1"
  case $first in
    '#!'* | '<?xml'* | 'Windows Registry Editor'*) return 0 ;;
  esac
  return 1
}

# The line is looked for near the top only: a file that merely mentions it
# further down (this script does) is not marked by that.
has_line() {
  local line count=0
  while [ $count -lt 5 ] && IFS= read -r line; do
    [[ $line == *"$identifier"* ]] && return 0
    count=$((count + 1))
  done <"$1"
  return 1
}

add_line() {
  local file=$1 comment=$2 temporary line
  line="${comment%%|*} $identifier${comment#*|}"
  temporary=$(mktemp "$file.XXXXXX")
  # The copy keeps the file's mode (scripts stay executable) before it
  # takes the file's name.
  chmod --reference="$file" "$temporary"
  if keeps_first_line "$file"; then
    { head -n 1 -- "$file"; echo "$line"; tail -n +2 -- "$file"; } >"$temporary"
  elif [ "${comment%%|*}" = '//' ]; then
    { echo "$line"; echo; cat -- "$file"; } >"$temporary"
  else
    { echo "$line"; cat -- "$file"; } >"$temporary"
  fi
  mv -- "$temporary" "$file"
}

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  if ! git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "add-spdx: $top is not a git checkout: name the files" >&2
    exit 2
  fi
  mapfile -t files < <(cd "$top" && git ls-files --cached --others --exclude-standard \
    | while IFS= read -r name; do
      exempt_reason "$name"
      [ -f "$name" ] && [ -z "$reason" ] && echo "$top/$name"
    done)
fi

missing=0
for file in "${files[@]}"; do
  [ -f "$file" ] || { echo "add-spdx: $file: no such file" >&2; exit 2; }
  exempt_reason "$file"
  if [ -n "$reason" ]; then
    echo "add-spdx: ${file#"$top"/}: carries no line: $reason" >&2
    exit 2
  fi
  comment_of "$file"
  if [ -z "$comment" ]; then
    echo "add-spdx: ${file#"$top"/}: no kind of file known to carry the line; give its kind a comment in comment_of, or a reason in exempt_reason" >&2
    [ "$check" -eq 1 ] && { missing=$((missing + 1)); continue; }
    exit 2
  fi
  has_line "$file" && continue
  if [ "$check" -eq 1 ]; then
    echo "${file#"$top"/}: no '$identifier' line" >&2
    missing=$((missing + 1))
  else
    add_line "$file" "$comment"
    echo "add-spdx: ${file#"$top"/}"
  fi
done
if [ "$missing" -gt 0 ]; then
  echo "add-spdx: $missing file(s) without the licence line; scripts/add-spdx.sh adds it" >&2
  exit 1
fi
