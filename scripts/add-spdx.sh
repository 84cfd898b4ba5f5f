#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every source file of the project the line that states its licence,
# "SPDX-License-Identifier: GPL-3.0-or-later", in the file's own comment
# syntax: first in C++ and resource files, under the "#!" line in scripts.
# A file that has the line already is left as it is, so running it again
# changes nothing.
#   add-spdx.sh [FILE...]           adds the line to FILE..., or to every source file
#   add-spdx.sh --check [FILE...]   names each file without it; fails if any
# The project's files are those git tracks, and new ones it does not ignore,
# of these kinds: C++ sources and headers (and their .h.in), resource
# scripts, shell and Python scripts, CMake files and the bash completion.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
identifier='SPDX-License-Identifier: GPL-3.0-or-later'

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

# The comment that starts a line in FILE, or nothing for a file of no
# kind the licence line is given to.
comment_of() {
  case $1 in
    *.cpp | *.h | *.h.in | *.rc) echo '//' ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.bash-completion) echo '#' ;;
  esac
}

# The line is looked for near the top only: a file that merely mentions it
# further down (this script does) is not marked by that.
has_line() {
  head -n 5 -- "$1" | grep -qF "$identifier"
}

add_line() {
  local file=$1 comment=$2 temporary
  temporary=$(mktemp "$file.XXXXXX")
  # The copy keeps the file's mode (scripts stay executable) before it
  # takes the file's name.
  chmod --reference="$file" "$temporary"
  if [ "$(head -c 2 -- "$file")" = '#!' ]; then
    { head -n 1 -- "$file"; echo "$comment $identifier"; tail -n +2 -- "$file"; } >"$temporary"
  elif [ "$comment" = '//' ]; then
    { echo "$comment $identifier"; echo; cat -- "$file"; } >"$temporary"
  else
    { echo "$comment $identifier"; cat -- "$file"; } >"$temporary"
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
      [ -n "$(comment_of "$name")" ] && [ -f "$name" ] && echo "$top/$name"
    done)
fi

missing=0
for file in "${files[@]}"; do
  comment=$(comment_of "$file")
  if [ -z "$comment" ]; then
    echo "add-spdx: $file: not a kind of source file that carries the line" >&2
    exit 2
  fi
  [ -f "$file" ] || { echo "add-spdx: $file: no such file" >&2; exit 2; }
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
