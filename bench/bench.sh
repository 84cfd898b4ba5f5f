#!/usr/bin/env bash
# Split and join with fettarola-cli against coreutils split -b and cat on the
# same files in the same run, the two tools taking turns; prints the median
# time of each, the ratio ours/coreutils, and the peak memory of a split.
#
#   bench/bench.sh                 # 9 rounds in $BENCH_DIR (default /var/tmp/fettarola-bench)
#   ROUNDS=3 bench/bench.sh
#
# Needs about 6 GB of free disk. Sources: 1.8 GB, cut at 1900 KB (926 pieces;
# 999 x 1900 KB is the ceiling of the format), and 100 MB, cut at 100 KB (977
# pieces: a 1.8 GB source would need far more than 999 pieces of 100 KB).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ROUNDS:-9}
work=${BENCH_DIR:-/var/tmp/fettarola-bench}
build=${FETTAROLA_BUILD_DIR:-$top/build}

FETTAROLA_CMAKE_OPTIONS="-DFETTAROLA_BENCH=ON" "$top/scripts/build.sh" >/dev/null
cli="$build/fettarola-cli"
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

make_source() { # name bytes
  head -c "$2" /dev/urandom >"$work/$1"
}
echo "Making sources in $work ..."
make_source big.bin 1800000000
make_source mid.bin 100000000
make_source small.bin 20000000

now() { date +%s.%N; }
declare -A times

# Each tool writes into a folder of its own that starts empty, and every join
# writes a new file: neither pays for deleting what the other left.
# Ours cuts a hard link to the source, so that its pieces land in ours/ and
# its join replaces only that link.
clean_pieces() {
  rm -rf "$work/ours" "$work/core"
  mkdir -p "$work/ours" "$work/core"
  for source in big mid small; do ln "$work/$source.bin" "$work/ours/$source.bin"; done
}

ours_split() { "$cli" split "$work/ours/$1.bin" --size "$2"; }
ours_join() { "$cli" join "$work/ours/$1.000" --yes; }
core_split() { split -a 3 -d -b "$(($2 * 1024))" "$work/$1.bin" "$work/core/$1.part."; }
core_join() { cat "$work/core/$1".part.* >"$work/core/$1.joined"; }

# run LABEL COMMAND...: times one command and appends to times[LABEL].
run() {
  local label=$1
  shift
  sync
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  times[$label]+="$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}') "
}

# Both joins write a file that does not exist yet: cat a new name, ours the
# source's name once its link is gone. (Replacing an existing file costs
# more on ext4, which starts writing the new file out at the rename.)
bench_pair() { # stem size_kb round
  local stem=$1 size=$2 round=$3
  clean_pieces
  if ((round % 2 == 0)); then
    run "split $size ours" ours_split "$stem" "$size"
    run "split $size core" core_split "$stem" "$size"
    rm "$work/ours/$stem.bin"
    run "join $size ours" ours_join "$stem"
    run "join $size core" core_join "$stem"
  else
    run "split $size core" core_split "$stem" "$size"
    run "split $size ours" ours_split "$stem" "$size"
    rm "$work/ours/$stem.bin"
    run "join $size core" core_join "$stem"
    run "join $size ours" ours_join "$stem"
  fi
  cmp -s "$work/$stem.bin" "$work/ours/$stem.bin" || { echo "join gave other bytes" >&2; exit 1; }
  clean_pieces
}

# The same split started from the window's "Suddividi" button, in a real
# window under Xvfb, against fettarola-cli; the window reports the time its
# click took.
window_split() {
  local took
  took=$("$build/fettarola-bench-window" "$work/ours/$1.bin" "$2" 2>/dev/null)
  times["window split $2"]+="$took "
}

bench_window() { # stem size_kb round
  clean_pieces
  if (($3 % 2 == 0)); then
    window_split "$1" "$2"
    clean_pieces
    run "window cli $2" ours_split "$1" "$2"
  else
    run "window cli $2" ours_split "$1" "$2"
    clean_pieces
    window_split "$1" "$2"
  fi
  clean_pieces
}

xvfb_pid=""
if command -v Xvfb >/dev/null; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
  sleep 1
else
  echo "No Xvfb: the window's split is not measured (apt-get install xvfb)." >&2
fi

for ((round = 0; round < rounds; ++round)); do
  echo "Round $((round + 1)) of $rounds"
  bench_pair big 1900 "$round"
  bench_pair mid 100 "$round"
  [ -z "$xvfb_pid" ] || bench_window big 1900 "$round"
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
fastest() { tr ' ' '\n' | grep -v '^$' | sort -g | head -1; }

echo
echo "Medians of $rounds rounds (fastest round in brackets); ratio of the medians."
printf '%-22s %20s %20s %8s\n' "operation" "ours (s)" "coreutils (s)" "ratio"
row() { # label ours_times other_times
  local ours core
  ours=$(echo "$2" | median)
  core=$(echo "$3" | median)
  printf '%-22s %11.3f (%6.3f) %11.3f (%6.3f) %8.2f\n' "$1" "$ours" "$(echo "$2" | fastest)" \
    "$core" "$(echo "$3" | fastest)" "$(awk -v a="$ours" -v b="$core" 'BEGIN {print a / b}')"
}
for op in "split 1900" "join 1900" "split 100" "join 100"; do
  row "$op KB" "${times[$op ours]}" "${times[$op core]}"
done

if [ -n "$xvfb_pid" ]; then
  row "window split 1900 KB" "${times[window split 1900]}" "${times[window cli 1900]}"
  echo "  (the window's click against fettarola-cli on the same file)"
fi

peak() { # stem size: peak resident memory of a split, in KB
  local out
  out=$( { /usr/bin/time -f '%M' "$cli" split "$work/ours/$1.bin" --size "$2" >/dev/null; } 2>&1 | tail -1)
  clean_pieces
  echo "$out"
}
clean_pieces
small_peak=$(peak small 1900)
big_peak=$(peak big 1900)
echo
echo "peak memory, split of 20 MB:  ${small_peak} KB"
echo "peak memory, split of 1.8 GB: ${big_peak} KB (difference $((big_peak - small_peak)) KB)"
