#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Breaks the layers in a scratch tree and expects the include check to name
# every break, and nothing else. The plants are made from layers.rules
# itself: for each row, a file it covers that includes a file of every
# folder and every file the rules name, and every system header they name,
# one a line; the lines the row forbids must be named, the others not, so
# a new row is planted as soon as it is written. Then the ways round a
# check that reads names as they are written: "..", links, a macro, a
# splice, comments, other spellings of the directive, a byte order mark,
# endings other than .h and .cpp, a file at the top, a folder whose name
# starts with "build". The same tree is checked as files
# on disk and as a git checkout (what git ignores is left out).
#   plants.sh TOP CHECK_LAYERS
set -euo pipefail
set -f # the rules' patterns are never file names here
top=$1 check=$2
rules=$top/layers.rules
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The rows: keys[i], and what they may include, project[i] and system[i]
# (each a list of words; "<std>" as std).
keys=() project=() system=()
row=-1
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%%#*}
  read -ra words <<<"$line"
  [ ${#words[@]} -gt 0 ] || continue
  if [[ $line != [[:space:]]* ]]; then
    row=-1
    [ "${words[0]}" = generated ] && continue
    keys+=("${words[0]}") project+=("") system+=("")
    row=$((${#keys[@]} - 1))
    words=("${words[@]:1}")
  fi
  [ "$row" -ge 0 ] || continue
  for word in "${words[@]}"; do
    if [[ $word == \<*\> ]]; then
      system[row]+=" ${word:1:${#word}-2}"
    else
      project[row]+=" $word"
    fi
  done
done <"$rules"
[ ${#keys[@]} -gt 0 ] || { echo "FAIL: no rows in $rules"; exit 1; }

# The file planted for a row: one it covers, and no other row more precisely.
plant_of() {
  local key=$1 name
  if [[ $key == */ ]]; then
    echo "${key}layer_plant.cpp"
    return
  fi
  name=${key//\*/layer_plant}
  name=${name//\?/x}
  [[ ${name##*/} == *.* ]] || name+=.cpp
  echo "$name"
}
# "engine/" for engine/x.cpp, nothing for a file at the top.
folder_of() {
  if [[ $1 == */* ]]; then echo "${1%%/*}/"; fi
}
# A file an entry allows: a file in a folder, a file a pattern matches.
example_of() {
  if [[ $1 == */ ]]; then echo "${1}layer_plant.h"; else echo "${1//\*/layer_plant}"; fi
}

# What the plants include: a file of each folder that has a row, each file
# or pattern the rules name, a file at the top; each system header or
# pattern named, one of the standard library, its C spelling (which <std>
# does not allow) and one no row names.
plants=() own=()
for i in "${!keys[@]}"; do
  plants[i]=$(plant_of "${keys[i]}")
  own[i]=$(folder_of "${plants[i]}")
done
declare -A seen=()
project_candidates=(layer_plant.h)
system_candidates=(vector cstdio stdio.h layer_plant_system.h)
standard=" vector cstdio "
for i in "${!keys[@]}"; do
  for candidate in "${own[i]}layer_plant.h" \
    $(for entry in ${project[i]}; do [ "$entry" = '*' ] || example_of "$entry"; done); do
    [ -n "${seen[p$candidate]:-}" ] || project_candidates+=("$candidate")
    seen[p$candidate]=1
  done
  for entry in ${system[i]}; do
    [ "$entry" = std ] || [ "$entry" = '*' ] && continue
    candidate=$(example_of "$entry")
    [ -n "${seen[s$candidate]:-}" ] || system_candidates+=("$candidate")
    seen[s$candidate]=1
  done
done

project_allowed() {
  local i=$1 candidate=$2 entry folder=
  [[ $candidate == */* ]] && folder=${candidate%%/*}/
  [ "$folder" = "${own[i]}" ] && return 0
  for entry in ${project[i]}; do
    if [[ $entry == */ ]]; then
      [[ $candidate == "$entry"* ]] && return 0
    else
      [[ $candidate == $entry ]] && return 0
    fi
  done
  return 1
}
system_allowed() {
  local i=$1 candidate=$2 entry
  for entry in ${system[i]}; do
    if [ "$entry" = std ]; then
      [[ $standard == *" $candidate "* ]] && return 0
    elif [[ $candidate == $entry ]]; then
      return 0
    fi
  done
  return 1
}

# Two trees: in allowed/ each row's plant holds only what the row allows;
# in mixed/ all of it, and the lines it forbids are listed in expected.
mkdir -p "$work/allowed" "$work/mixed"
cp "$rules" "$work/allowed/"
cp "$rules" "$work/mixed/"
: >"$work/expected"
for i in "${!keys[@]}"; do
  plant=${plants[i]}
  mkdir -p "$work/allowed/$(dirname "$plant")" "$work/mixed/$(dirname "$plant")"
  : >"$work/allowed/$plant"
  number=0
  for candidate in "${project_candidates[@]}" "${system_candidates[@]/#/<}"; do
    if [[ $candidate == \<* ]]; then
      line="#include ${candidate}>"
      system_allowed "$i" "${candidate#<}" && allowed=1 || allowed=0
    else
      line="#include \"$candidate\""
      project_allowed "$i" "$candidate" && allowed=1 || allowed=0
    fi
    number=$((number + 1))
    echo "$line" >>"$work/mixed/$plant"
    if [ "$allowed" -eq 1 ]; then
      echo "$line" >>"$work/allowed/$plant"
    else
      echo "$plant:$number $line" >>"$work/expected"
    fi
  done
done

# check_tree TREE WHAT STATUS: the check of TREE must exit with STATUS and,
# when it fails, name exactly the keys (FILE:LINE, FOLDER/ or FILE) listed
# in $work/expected.
check_tree() {
  local tree=$1 status=0 what=$2
  "$check" "$tree" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne "$3" ]; then
    fail "$what: the check exits $status:"
    head -n 20 "$work/out"
  fi
  [ "$3" -eq 0 ] && return
  sed 's/: .*//' "$work/out" | sort -u >"$work/named"
  cut -d' ' -f1 "$work/expected" | sort -u >"$work/wanted"
  while IFS= read -r key; do
    fail "$what: not named: $(grep -m1 -F "$key " "$work/expected")"
  done < <(comm -13 "$work/named" "$work/wanted")
  while IFS= read -r key; do
    fail "$what: named, but allowed: $(grep -m1 -F "$key: " "$work/out")"
  done < <(comm -23 "$work/named" "$work/wanted")
}
echo "${#keys[@]} rows planted, $(wc -l <"$work/expected") includes they forbid"
check_tree "$work/allowed" "every row's plant of what it allows" 0

# trick FILE NAMED TEXT: TEXT (printf's %b) goes at the end of FILE in the
# mixed tree; the check must name the line NAMED lines into it (0: its
# first), or none when NAMED is "-".
trick() {
  local file=$1 named=$2 text=$3 start
  mkdir -p "$work/mixed/$(dirname "$file")"
  touch "$work/mixed/$file"
  start=$(($(wc -l <"$work/mixed/$file") + 1))
  printf '%b\n' "$text" >>"$work/mixed/$file"
  [ "$named" = - ] || echo "$file:$((start + named)) $text" >>"$work/expected"
}
# The file the tricks reach, and a link to its folder.
mkdir -p "$work/mixed/posix"
: >"$work/mixed/posix/files.h"
ln -s ../posix "$work/mixed/engine/linked"
t=engine/tricks.cpp
trick $t 0 '#include "engine/../posix/files.h"'
trick $t 0 '#include "./../posix/files.h"'
trick $t 0 '#include "../posix/files.h"'
trick $t 0 '#include "engine\\..\\posix\\files.h"'
trick $t 0 '#include "linked/files.h"'
trick $t 0 '#include "../../outside.h"'
trick $t 0 '#include "/usr/include/unistd.h"'
trick $t 0 '#include PLANTED_HEADER'
trick $t 0 '#include'
trick $t 0 '#include \\\n    "posix/files.h"'
trick $t 0 '#\\\ninclude <unistd.h>'
trick $t 0 '/* before */ #include "posix/files.h"'
trick $t 0 '#/**/include "posix/files.h"'
trick $t 0 '%:include "posix/files.h"'
trick $t 0 '#include_next <unistd.h>'
trick $t 0 '#import "posix/files.h"'
trick $t 1 'const char* Opens = "/*";\n#include "posix/files.h"'
trick $t 1 'const char* Raw = R"(a"/*)";\n#include "posix/files.h"'
trick $t 1 'int Big = 1'"'"'000; const char* Quote = "'"'"'/*'"'"'";\n#include "posix/files.h"'
trick $t 1 '/*\n*/ #include <unistd.h>'
trick $t 0 'import <unistd.h>;'
trick $t 0 'export import "posix/files.h";'
trick engine/marked.cpp 0 '\xEF\xBB\xBF#include <unistd.h>'
trick qthost/tricks.cpp 0 '#include <QtCore/../unistd.h>'
trick qthost/tricks.cpp 0 '#include <QtCore/../../../unistd.h>'
for ending in c cc cxx c++ C hpp hh hxx h++ H inl ipp tcc ixx cppm h.in rc; do
  trick "engine/ending_plant.$ending" 0 '#include <unistd.h>'
done
trick layer_plant_top.cpp - 'int Top();'
echo "layer_plant_top.cpp" >>"$work/expected"
trick layer_plant_extra/extra.h - 'int Extra();'
echo "layer_plant_extra/" >>"$work/expected"
trick build-x/tool.cc - 'int Tool();'
echo "build-x/" >>"$work/expected"
# A CMake build tree: not the project's sources.
trick engine/out/gen/made.cpp - '#include <unistd.h>'
: >"$work/mixed/engine/out/CMakeCache.txt"
check_tree "$work/mixed" "the plants, as files on disk" 1

# As a git checkout: what git lists, tracked or not, but what it ignores.
if ! command -v git >/dev/null; then
  echo "git is not installed: the plants are not checked as a git checkout"
  exit "$failed"
fi
# A build tree's new files are left out, as on disk, but a tracked file in
# one is checked.
git -C "$work/mixed" init -q
printf '/ignored/\n' >"$work/mixed/.gitignore"
trick ignored/left.cpp - '#include <unistd.h>'
trick engine/out/tracked.cpp 0 '#include <unistd.h>'
git -C "$work/mixed" add engine/tricks.cpp engine/out/tracked.cpp
check_tree "$work/mixed" "the plants, as a git checkout" 1

exit "$failed"
