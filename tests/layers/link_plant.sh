#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Links a call of the platform's file factory, declared by hand where no
# include rule can see it, with the engine and the commands alone, as
# fettarola-layers-link does, and expects the link to fail naming the call.
#   link_plant.sh CXX ENGINE_LIB COMMANDS_LIB FAILURES_LIB
set -euo pipefail
cxx=$1 engine=$2 commands=$3 failures=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
  exit 1
fi
if ! grep -q "undefined reference to .*MakeSystemFiles" <<<"$out"; then
  echo "FAIL: the link failed, but not for MakeSystemFiles:"
  echo "$out"
  exit 1
fi
echo "ok: $(grep -m1 "undefined reference to .*MakeSystemFiles" <<<"$out")"
