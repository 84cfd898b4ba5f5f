#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fettarola-cli.exe under wine64 against the Linux fettarola-cli on the same
# 1 GiB file of random bytes in memory, cut at 1900 KB (552 pieces) and
# joined back. Prints the median seconds of each, split and join, and the
# ratio Windows-under-Wine / Linux, and checks that both cut the same pieces,
# byte for byte, and that every join gives back the source. Not run by CI.
#
# Beside them stands the yardstick Windows users have, under the same Wine:
# `cmd /c copy /b` of the same pieces into one file (to set against the
# join) and of the source into one copy (against the split). The ratios
# Windows / copy /b are printed too.
#
#   bench/wine_bench.sh              # 5 rounds
#   ROUNDS=9 bench/wine_bench.sh
#
# The files live in /dev/shm, so what is timed is each program's own work
# (Wine's included: the .exe's time is what a user of Wine waits for) and
# nothing the disk does; sync runs before each timed command, not in it.
# In each round each program splits, joins, is checked and has its files
# removed before the other starts, the order swapped every round.
# Wine's start-up is timed apart (--version), to tell it from the copying.
#
# Needs about 3.5 GB free in /dev/shm, the Linux build in build/ and the
# 64-bit Windows build in build-win64/ (both are built here if need be:
# fettarola-cli alone).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-5}
linux_build=${FETTAROLA_BUILD_DIR:-$top/build}
windows_build=${FETTAROLA_WIN64_BUILD_DIR:-$top/build-win64}

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine64" ] || { echo "wine_bench needs wine64 (./scripts/setup-windows.sh)" >&2; exit 1; }

if [ ! -f "$linux_build/build.ninja" ]; then
  cmake -S "$top" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if [ ! -f "$windows_build/build.ninja" ]; then
  cmake -S "$top" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/x86_64-w64-mingw32.cmake" >/dev/null
fi
cmake --build "$linux_build" --target fettarola-cli >/dev/null
cmake --build "$windows_build" --target fettarola-cli >/dev/null
linux_cli=$linux_build/fettarola-cli
windows_cli=$windows_build/fettarola-cli.exe

size_bytes=$((1024 * 1024 * 1024))
need_kb=$((size_bytes * 7 / 2 / 1024))
(($(df -k --output=avail /dev/shm | tail -1) >= need_kb)) ||
  { echo "wine_bench needs $((need_kb / 1024)) MB free in /dev/shm" >&2; exit 1; }
work=$(mktemp -d /dev/shm/fettarola-wine-bench.XXXXXX)
started_server=""
cleanup() {
  rm -rf "$work"
  [ -z "$started_server" ] || wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The tests' Wine prefix; its server stays up through the run, so that no
# round pays for starting it, and is stopped at the end when this script
# started it (one already running, a test run's, is left as it is).
export WINEPREFIX=$windows_build/wine-prefix
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
if wineserver -p 2>/dev/null; then started_server=1; fi
"$wine64" wineboot --init >/dev/null 2>&1

# The same file as the Windows program sees it: Wine's drive Z: is /.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

echo "Making 1 GiB of random bytes in $work ..."
head -c "$size_bytes" /dev/urandom >"$work/source.bin"

split_linux() { "$linux_cli" split "$work/source.bin" --size 1900 --into "$work/$1"; }
join_linux() { "$linux_cli" join "$work/$1/source.000" --yes; }
split_windows() {
  "$wine64" "$windows_cli" split "$(windows_path "$work/source.bin")" --size 1900 \
    --into "$(windows_path "$work/$1")"
}
join_windows() { "$wine64" "$windows_cli" join "$(windows_path "$work/$1/source.000")" --yes; }
# copy /b of the pieces, named relative to their folder, which cmd starts
# in: all 552 names fit in one command line (cmd takes 8191 characters).
copy_pieces() {
  local names
  names=$(cd "$work/$1" && ls source.[0-9][0-9][0-9] | sort | paste -sd+)
  (cd "$work/$1" && "$wine64" cmd /c copy /b "$names" joined.bin)
}
copy_source() {
  "$wine64" cmd /c copy /b "$(windows_path "$work/source.bin")" "$(windows_path "$work/$1/copy.bin")"
}

# Both cut the same pieces: an untimed pass that also loads each program
# once, so that no first timed round pays for it.
echo "Checking that both cut the same pieces ..."
mkdir "$work/linux" "$work/windows"
split_linux linux >/dev/null
split_windows windows >/dev/null
pieces=$(find "$work/linux" -type f -name "source.[0-9][0-9][0-9]" | wc -l)
diff -rq "$work/linux" "$work/windows" >/dev/null ||
  { echo "the Linux and the Windows pieces differ" >&2; exit 1; }
rm -rf "${work:?}/linux" "${work:?}/windows"

# Microseconds of each round, by "operation program".
declare -A times

run() { # key command...
  local key=$1 start end
  shift
  sync
  start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null
  end=${EPOCHREALTIME/[.,]/}
  times[$key]+="$((end - start)) "
}

bench_program() { # linux|windows
  mkdir "$work/$1"
  run "split $1" "split_$1" "$1"
  run "join $1" "join_$1" "$1"
  cmp -s "$work/source.bin" "$work/$1/source.bin" ||
    { echo "$1: the joined file is not the source, byte for byte" >&2; exit 1; }
  if [ "$1" = windows ]; then
    rm -f "$work/$1/source.bin"
    run "join copy" copy_pieces "$1"
    [ "$(stat -c %s "$work/$1/joined.bin")" = \
      "$(stat -c %s "$work/$1"/source.[0-9][0-9][0-9] | awk '{t += $1} END {print t}')" ] ||
      { echo "copy /b of the pieces gave a file of the wrong size" >&2; exit 1; }
    rm -f "$work/$1/joined.bin"
    run "split copy" copy_source "$1"
    cmp -s "$work/source.bin" "$work/$1/copy.bin" ||
      { echo "copy /b of the source is not the source" >&2; exit 1; }
  fi
  rm -rf "${work:?}/$1"
}

for ((round = 0; round < rounds; ++round)); do
  echo "Round $((round + 1)) of $rounds"
  if ((round % 2 == 0)); then order=(linux windows); else order=(windows linux); fi
  for program in "${order[@]}"; do bench_program "$program"; done
  run "start linux" "$linux_cli" --version
  run "start windows" "$wine64" "$windows_cli" --version
done

median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -n |
    awk '{a[NR] = $1} END {printf "%d", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
seconds() { awk -v m="$1" 'BEGIN {printf "%8.3f", m / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo
echo "1 GiB of random bytes in /dev/shm, cut at 1900 KB into $pieces pieces; both"
echo "programs cut the same pieces, and every join gave back the source byte for byte."
echo "Seconds: medians of $rounds rounds; $("$wine64" --version 2>/dev/null || echo wine64)."
printf '%-20s %9s %9s %9s %11s %12s\n' operation Linux Wine "copy /b" "Wine/Linux" \
  "Wine/copy /b"
for op in split join start; do
  linux=$(median "${times[$op linux]}")
  windows=$(median "${times[$op windows]}")
  name=$op copied="" against=""
  [ "$op" != start ] || name="start (--version)"
  if [ -n "${times[$op copy]:-}" ]; then
    copy=$(median "${times[$op copy]}")
    copied=$(seconds "$copy") against=$(ratio "$windows" "$copy")
  fi
  printf '%-20s %s %s %9s %11s %12s\n' "$name" "$(seconds "$linux")" "$(seconds "$windows")" \
    "$copied" "$(ratio "$windows" "$linux")" "$against"
done
echo "copy /b: cmd's copy /b under the same Wine; against the split, of the source into one"
echo "copy; against the join, of the $pieces pieces (headers and all) into one file."
