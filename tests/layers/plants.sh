#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Breaks each layering rule once, in a copy of the tree, and expects the
# include check to fail naming the file that breaks it; then links a call of
# the platform's file factory, declared by hand where no include rule can
# see it, with the engine and the commands alone, as fettarola-layers-link
# does, and expects the link to fail naming the call.
#   plants.sh TOP CHECK_LAYERS CXX ENGINE_LIB COMMANDS_LIB FAILURES_LIB
set -euo pipefail
top=$1 check=$2 cxx=$3 engine=$4 commands=$5 failures=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The sources and the table, without build trees.
for entry in "$top"/*; do
  case $(basename "$entry") in build*) continue ;; esac
  cp -r "$entry" "$work/"
done
"$check" "$work" >/dev/null || { echo "FAIL: the untouched copy does not pass"; exit 1; }

# expect_refused WHAT PATTERN COMMAND...: COMMAND must fail, and say why in
# a line that matches PATTERN.
expect_refused() {
  local what=$1 pattern=$2 out
  shift 2
  if out=$("$@" 2>&1); then
    echo "FAIL: $what passed"
    failed=1
  elif ! grep -q "$pattern" <<<"$out"; then
    echo "FAIL: $what failed, but not with $pattern:"
    echo "$out"
    failed=1
  else
    echo "ok: $(grep -m1 "$pattern" <<<"$out")"
  fi
}

# plant FILE LINE: the check of a copy with LINE added to FILE must fail
# and name FILE.
plant() {
  local file=$1 line=$2
  cp "$work/$file" "$work/$file.orig"
  printf '%s\n' "$line" >>"$work/$file"
  expect_refused "$line in $file" "^$file:[0-9]*: includes" "$check" "$work"
  mv "$work/$file.orig" "$work/$file"
}
plant engine/split_file.cpp '#include <unistd.h>'
plant engine/split_file.cpp '#include "commands/commands.h"'
plant engine/split_file.cpp '#include "sysinfo/sys_info.h"'
plant engine/split_file.cpp '#include "system/system_files.h"'
plant commands/commands.cpp '#include <QWidget>'
plant posix/files.cpp '#include <windows.h>'
plant win32/files.cpp '#include <unistd.h>'
plant host/host_services.h '#include <unistd.h>'

# A new folder of sources without a row.
mkdir "$work/extra"
echo 'int Extra();' >"$work/extra/extra.h"
expect_refused "a folder without a row" "^extra/: " "$check" "$work"
rm -r "$work/extra"

# The call no include shows.
cat >"$work/planted.cpp" <<'CPP'
#include <memory>
namespace fettarola {
class FileServices;
std::unique_ptr<FileServices> MakeSystemFiles();
void* Planted() { return reinterpret_cast<void*>(&MakeSystemFiles); }
}
int main() { return fettarola::Planted() != nullptr; }
CPP
expect_refused "a call of MakeSystemFiles linked without the platform's library" \
  "undefined reference to .*MakeSystemFiles" \
  "$cxx" -std=c++20 "$work/planted.cpp" -Wl,--whole-archive "$engine" "$commands" \
  -Wl,--no-whole-archive "$failures" -o "$work/planted"
exit $failed
