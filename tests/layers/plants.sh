#!/usr/bin/env bash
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

# plant FILE LINE: the check of a copy with LINE added to FILE must fail
# and name FILE.
plant() {
  local file=$1 line=$2 out
  cp "$work/$file" "$work/$file.orig"
  printf '%s\n' "$line" >>"$work/$file"
  if out=$("$check" "$work"); then
    echo "FAIL: $line in $file passed the check"
    failed=1
  elif ! grep -q "^$file:[0-9]*: includes" <<<"$out"; then
    echo "FAIL: $line in $file: the check did not name the file:"
    echo "$out"
    failed=1
  else
    echo "ok: $out"
  fi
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
if out=$("$check" "$work"); then
  echo "FAIL: a folder without a row passed the check"
  failed=1
elif ! grep -q "^extra/: " <<<"$out"; then
  echo "FAIL: the check did not name the folder without a row: $out"
  failed=1
else
  echo "ok: $out"
fi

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
if out=$("$cxx" -std=c++20 "$work/planted.cpp" -Wl,--whole-archive "$engine" "$commands" \
  -Wl,--no-whole-archive "$failures" -o "$work/planted" 2>&1); then
  echo "FAIL: a call of MakeSystemFiles linked without the platform's library"
  failed=1
elif ! grep -q "MakeSystemFiles" <<<"$out"; then
  echo "FAIL: the link failed, but not on MakeSystemFiles:"
  echo "$out"
  failed=1
else
  echo "ok: the link of a call of MakeSystemFiles fails: $(grep -m1 MakeSystemFiles <<<"$out")"
fi
exit $failed
