#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ (or
# $FETTAROLA_FUZZ_BUILD_DIR) and runs each for SECONDS (default 20).
# Skips, saying why, where clang or its libFuzzer is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${FETTAROLA_FUZZ_BUILD_DIR:-$top/build-fuzz}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! command -v clang++ >/dev/null \
  || ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: SKIPPED: needs clang++ with libFuzzer (Debian's clang and libclang-rt-dev)"
  exit 0
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFETTAROLA_FUZZ=ON >/dev/null
targets="header_fuzzer set_fuzzer sums_fuzzer resplit_fuzzer par2_fuzzer"
# shellcheck disable=SC2086
cmake --build "$build" --target $targets
for target in $targets; do
  # The set's seeds start the readers too; the resplit target reads its
  # input as a plan of two splits and a fault, and the PAR2 target recovery
  # files: each has seeds of its own.
  seeds=set
  options=(-dict="$top/tests/fuzz/pieces.dict")
  case $target in
    sums_fuzzer) options=(-dict="$top/tests/fuzz/sums.dict") ;;
    resplit_fuzzer) seeds=resplit options=() ;;
    par2_fuzzer) seeds=par2 options=() ;;
  esac
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp "$top/tests/fuzz/seeds/$seeds"/* "$corpus"/
  echo "fuzz: $target for ${seconds}s"
  status=0
  "$build/tests/fuzz/$target" -max_total_time="$seconds" "${options[@]}" \
    "$corpus" >"$build/$target.log" 2>&1 || status=$?
  grep -E '^(Done|INFO: seed)|ERROR|SUMMARY|crash-' "$build/$target.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target FAILED (exit $status); the whole log: $build/$target.log"
    exit 1
  fi
done
