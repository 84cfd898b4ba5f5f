#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Split and join with fettarola-cli against two yardsticks on the same files
# in the same run, the tools taking turns: coreutils (split -b, cat) and
# 7-Zip (7zz a -ttar -v, 7zz x; tar, so nothing is compressed). Prints the
# median time of each and its fastest round, the ratios ours/coreutils and
# ours/7-Zip, whether ours is no slower than the faster of the two, the same
# on the disk with the flush timed, what the sums cost our split and join,
# the window's split against fettarola-cli, and the peak memory of a split.
#
#   bench/bench.sh                 # 9 rounds, with the window's split and the disk
#   ROUNDS=15 bench/bench.sh
#   QUICK=1 bench/bench.sh         # 3 rounds, no window, no disk: to check a change
#   BENCH_DIR=/some/dir bench/bench.sh    # default /var/tmp/fettarola-bench
#   DISK_DIR=/some/dir bench/bench.sh     # default /var/tmp/fettarola-bench-disk
#   DISK=0 bench/bench.sh          # without the disk (DISK=1: with it, QUICK or not)
#
# Rows: 1.8 GB cut at 1900 KB (926 pieces; 999 x 1900 KB is the ceiling of
# the format), 100 MB cut at 100 KB (977 pieces: a 1.8 GB source would need
# far more than 999 pieces of 100 KB), and 5 GB cut at 4G (two pieces, the
# first with 4 GiB of data).
#
# Why two runs agree: on a disk, the time to write 1.8 GB swings by a factor
# of three from run to run for every tool, as the kernel's writeback of dirty
# pages comes and goes, so the files live in memory: in a tmpfs the script
# mounts at BENCH_DIR when root (unmounted on exit), else in /dev/shm; only
# when neither is possible or has room, on the disk, with a warning. What is
# timed is then each tool's own work, reading and writing the page cache,
# and nothing the disk does.
# sync runs before each timed command, not inside it: our files in a tmpfs
# have nothing to write back, so a timed sync would measure only other
# programs' dirty pages; the untimed one keeps their writeback out of the
# command that follows (and on the disk, keeps a tool from paying for the
# pages of the one before).
# In each round each tool in turn splits, joins, is checked with cmp and has
# its files removed before the next one starts, so no tool runs beside
# another's files and memory stays bounded. The order rotates by one tool
# each round, so every tool comes first, second and third equally often in
# any multiple of three rounds, and the median is reported: a round that
# another program disturbed does not move it.
# The 5 GB source is sparse, random bytes at a few hundred scattered offsets
# and zeros between, so that it is made in a second and takes no memory; its
# holes read fast, from a tmpfs as from ext4, for every tool alike. What each
# tool writes is all data.
#
# On the disk: our split and join return only once their files are on the
# device, the yardsticks long before, so in a tmpfs (where a flush costs
# nothing) that work is not compared. The disk row repeats the 1.8 GB row in
# DISK_DIR, which must be no tmpfs, with a sync inside each tool's timing,
# after ours too: every tool's time then includes putting its files on the
# device. Expect it to swing from run to run, as said above; it is the one
# row where a flush costs what it costs a user.
#
# The sums: fettarola-cli's split and join of the 1.8 GB row against the same
# without the sums file (bench/split_without_sums.cpp, the same engine told
# to leave the sums out, and fettarola-cli's join of that set, which has
# nothing to check against), taking turns in the same rounds.
#
# The pipes: the 1.8 GB row fed to "fettarola-cli split -" and to
# "split -b ... -" by the same cat, and joined by "join --stdout" and by cat
# into a pipe whose reader, cat again, writes the file; taking turns.
#
# The language: "fettarola-cli check" of a set of three pieces of 100 KB in
# the C locale and in English (LANG=en_US.UTF-8), by hyperfine in one run
# (-N, 20 warm-up runs, 300 runs each): a command that short shows what
# choosing the language and opening its catalogue add to every run. Left
# out, with a word, where the locale en_US.UTF-8 is not installed.
#
# Needs about 13 GB of free memory (or disk, with the warning), and for the
# disk row 6 GB free in DISK_DIR.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
quick=${QUICK:-0}
if [ "$quick" = 1 ]; then rounds=${ROUNDS:-3}; else rounds=${ROUNDS:-9}; fi
build=${FETTAROLA_BUILD_DIR:-$top/build}

# Only the programs measured here: the tests are not built for a benchmark.
FETTAROLA_CMAKE_OPTIONS="-DFETTAROLA_BENCH=ON" "$top/scripts/build.sh" fettarola-cli \
  fettarola-bench-split-without-sums fettarola-bench-window >/dev/null
cli="$build/fettarola-cli"
without_sums="$build/fettarola-bench-split-without-sums"

need() { # file_or_command debian_package
  command -v "$1" >/dev/null && return
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "Installing $2 for $1 ..."
  $sudo apt-get install -y -q "$2" >/dev/null ||
    { $sudo apt-get update -q >/dev/null && $sudo apt-get install -y -q "$2" >/dev/null; } ||
    { echo "bench needs $1 (apt-get install $2)" >&2; exit 1; }
}
need /usr/bin/time time
need 7zz 7zip
need hyperfine hyperfine

# The most held at once: the sources, then one tool's 5 GB of pieces with the
# 5 GB it joins from them. The margin is for the tools and the rest of the
# machine: without swap, nothing can take a tmpfs's pages back.
tmpfs_size_kb=$((13 * 1024 * 1024))
margin_kb=$((2 * 1024 * 1024))
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)

work=${BENCH_DIR:-/var/tmp/fettarola-bench}
disk=${DISK:-$((1 - quick))}
disk_dir=${DISK_DIR:-/var/tmp/fettarola-bench-disk}
disk_made=""
mounted=""
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$disk_made" ] || rm -rf "$disk_dir"
  if [ -n "$mounted" ]; then
    # Lazily when a tool stopped by a signal still holds a file open: the
    # memory comes back once it exits.
    umount "$work" 2>/dev/null || umount -l "$work" || true
    rmdir "$work" 2>/dev/null || true
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if mountpoint -q "$work"; then
  # Emptying it would empty whatever is mounted there; most likely the tmpfs
  # of a run that was killed before it could unmount.
  echo "$work is a mount point already: umount $work, or choose another BENCH_DIR" >&2
  trap - EXIT
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"

where=""
if ((avail_kb >= tmpfs_size_kb + margin_kb)); then
  if [ "$(id -u)" = 0 ] &&
    mount -t tmpfs -o "size=${tmpfs_size_kb}k,mode=0700" fettarola-bench "$work"; then
    mounted=1
    where="in a tmpfs of its own mounted at $work"
  elif [ -z "${BENCH_DIR:-}" ] && [ -d /dev/shm ] &&
    (($(df -k --output=avail /dev/shm | tail -1) >= tmpfs_size_kb)); then
    rmdir "$work"
    work=/dev/shm/fettarola-bench
    rm -rf "$work"
    mkdir -p "$work"
    where="in /dev/shm ($work)"
  fi
fi
if [ -z "$where" ]; then
  if [ "$(stat -f -c %T "$work")" = tmpfs ]; then
    where="in a tmpfs ($work)"
  else
    where="on the disk ($work)"
    echo "WARNING: the files are on the disk, not in memory (no room or no tmpfs): the" >&2
    echo "WARNING: kernel's writeback makes the times vary up to threefold between runs." >&2
  fi
fi
method="Files $where.
sync runs before each timed command, not in it. Each tool splits, joins, is
checked and cleaned up in turn, the order rotating each round; medians of
$rounds rounds."
echo "$method"

# The disk row's folder: on a disk, and with room for the source, one tool's
# pieces and the file it joins from them, with a margin.
disk_need_kb=$((6 * 1024 * 1024))
if [ "$disk" = 1 ]; then
  # Emptying it must not empty the other folder, nor what is mounted there.
  if [ "$disk_dir" -ef "$work" ] || mountpoint -q "$disk_dir"; then
    echo "DISK_DIR=$disk_dir is BENCH_DIR or a mount point: choose another" >&2
    exit 1
  fi
  rm -rf "$disk_dir"
  mkdir -p "$disk_dir"
  disk_made=1
  disk_type=$(stat -f -c %T "$disk_dir")
  disk_avail_kb=$(df -k --output=avail "$disk_dir" | tail -1)
  if [ "$disk_type" = tmpfs ] || [ "$disk_type" = ramfs ]; then
    echo "No disk row: $disk_dir is in memory ($disk_type); set DISK_DIR to a folder on a disk." >&2
    disk=0
  elif ((disk_avail_kb < disk_need_kb)); then
    echo "No disk row: $disk_dir has $((disk_avail_kb / 1024)) MB free, it needs $((disk_need_kb / 1024))." >&2
    disk=0
  fi
  [ "$disk" = 1 ] || { rm -rf "$disk_dir"; disk_made=""; }
fi

make_source() { # stem bytes
  head -c "$2" /dev/urandom >"$work/$1.bin"
}
write_random_at() { # file offset
  head -c 65536 /dev/urandom |
    dd of="$1" bs=64K seek="$2" oflag=seek_bytes conv=notrunc iflag=fullblock status=none
}
make_sparse_source() { # stem bytes
  local file="$work/$1.bin" i
  truncate -s "$2" "$file"
  for ((i = 0; i < 300; ++i)); do
    write_random_at "$file" $((i * ($2 / 300) + RANDOM * 64))
  done
  # Data across the cut at 4 GiB and at the very end, where a piece or a
  # join that is one block off would show.
  write_random_at "$file" $((4 * 1024 * 1024 * 1024 - 32768))
  write_random_at "$file" $(($2 - 65536))
}
echo "Making sources in $work ..."
make_source big 1800000000
make_source mid 100000000
make_source small 20000000
make_sparse_source huge 5000000000
if [ "$disk" = 1 ]; then
  cp "$work/big.bin" "$disk_dir/big.bin"
  sync
fi

# stem, what the row is called, size as fettarola-cli takes it, in bytes.
row_stems=(big mid huge)
row_names=("1.8 GB / 1900 KB" "100 MB / 100 KB" "5 GB / 4G")
row_sizes=(1900 100 4G)
row_bytes=(1945600 102400 4294967296)
# Ours first, then the yardsticks: their names in the table and in a ratio.
tools=(ours core 7zip)
declare -A tool_name=([ours]=ours [core]=coreutils [7zip]=7-Zip)
declare -A tool_short=([core]=core [7zip]=7zz)

# Each tool writes into a folder of its own, made empty, and each join
# writes a file that does not exist yet (replacing one costs more on ext4,
# which starts writing the new file out at the rename). The files are in
# $base: $work, or $disk_dir for the disk row.
base=$work
split_ours() { "$cli" split "$base/$1.bin" --size "$2" --into "$base/ours"; }
join_ours() { "$cli" join "$base/ours/$1.000" --yes; }
split_core() { split -a 3 -d -b "$3" "$base/$1.bin" "$base/core/$1.part."; }
join_core() { cat "$base/core/$1".part.* >"$base/core/$1.bin"; }
split_7zip() { 7zz a -ttar "-v$3b" -bd -bso0 -bsp0 "$base/7zip/$1.tar" "$base/$1.bin"; }
join_7zip() { 7zz x "$base/7zip/$1.tar.001" "-o$base/7zip" -bd -bso0 -bsp0 -y; }
# Ours without the sums file: fettarola-cli joins that set as any other.
split_bare() { "$without_sums" "$base/$1.bin" "$2" "$base/bare"; }
join_bare() { "$cli" join "$base/bare/$1.000" --yes; }

# The 1.8 GB row through pipes: ours reading standard input and writing the
# joined bytes to standard output, against split -b reading the same pipe
# and cat writing into one. Each pipe's other end is cat, for both.
split_pipe() { cat "$base/$1.bin" | "$cli" split - --name "$1.bin" --size "$2" --into "$base/pipe"; }
join_pipe() { "$cli" join "$base/pipe/$1.000" --stdout | cat >"$base/pipe/$1.bin"; }
split_catpipe() { cat "$base/$1.bin" | split -a 3 -d -b "$3" - "$base/catpipe/$1.part."; }
join_catpipe() { cat "$base/catpipe/$1".part.* | cat >"$base/catpipe/$1.bin"; }

# Microseconds of each round, by "operation stem tool".
declare -A times

# run KEY COMMAND...: times one command and adds the time to times[KEY].
run() {
  local key=$1 start end
  shift
  sync
  # EPOCHREALTIME has six decimals after a point or a comma, by the locale.
  start=${EPOCHREALTIME/[.,]/}
  "$@" >/dev/null
  end=${EPOCHREALTIME/[.,]/}
  times[$key]+="$((end - start)) "
}

# synced COMMAND...: the command, then sync, so that a timing includes
# putting the files on the device.
synced() {
  "$@"
  sync
}

bench_tool() { # tool stem size bytes [key [synced]]
  local tool=$1 stem=$2 key=${5:-$2}
  mkdir "$base/$tool"
  run "split $key $tool" ${6:+"$6"} "split_$tool" "$stem" "$3" "$4"
  # The set without sums must be joined without them.
  [ "$tool" != bare ] || [ ! -e "$base/bare/$stem.bin.xxh128" ] ||
    { echo "bare: the split wrote the sums file" >&2; exit 1; }
  run "join $key $tool" ${6:+"$6"} "join_$tool" "$stem" "$3" "$4"
  cmp -s "$base/$stem.bin" "$base/$tool/$stem.bin" ||
    { echo "$tool: the joined file is not the source, byte for byte" >&2; exit 1; }
  rm -rf "${base:?}/$tool"
}

bench_row() { # row round
  local row=$1 round=$2 k
  for ((k = 0; k < ${#tools[@]}; ++k)); do
    bench_tool "${tools[(round + k) % ${#tools[@]}]}" "${row_stems[row]}" \
      "${row_sizes[row]}" "${row_bytes[row]}"
  done
}

# The 1.8 GB row in $disk_dir, each split and join timed with its sync.
bench_disk() { # round
  local k
  base=$disk_dir
  for ((k = 0; k < ${#tools[@]}; ++k)); do
    bench_tool "${tools[($1 + k) % ${#tools[@]}]}" big 1900 1945600 disk synced
  done
  base=$work
}

# Ours with and without the sums on the 1.8 GB row, by turns.
bench_sums() { # round
  if (($1 % 2 == 0)); then
    bench_tool ours big 1900 1945600 sums
    bench_tool bare big 1900 1945600 sums
  else
    bench_tool bare big 1900 1945600 sums
    bench_tool ours big 1900 1945600 sums
  fi
}

# Ours and coreutils through pipes on the 1.8 GB row, by turns.
bench_pipes() { # round
  if (($1 % 2 == 0)); then
    bench_tool pipe big 1900 1945600 pipes
    bench_tool catpipe big 1900 1945600 pipes
  else
    bench_tool catpipe big 1900 1945600 pipes
    bench_tool pipe big 1900 1945600 pipes
  fi
}

# The same split started from the window's "Suddividi" button, in a real
# window under Xvfb, against fettarola-cli; the window reports the time its
# click took. Both cut a hard link to the source in win/, beside which the
# window puts the pieces.
link_source() { # stem
  rm -rf "$work/win"
  mkdir "$work/win"
  ln "$work/$1.bin" "$work/win/$1.bin"
}
window_split() { # stem size_kb
  local took
  took=$("$build/fettarola-bench-window" "$work/win/$1.bin" "$2" 2>/dev/null)
  # The window prints its seconds in its locale's notation.
  times["window $1 window"]+="$(echo "$took" | awk '{sub(",", "."); printf "%d", $1 * 1000000}') "
}
window_cli() { "$cli" split "$work/win/$1.bin" --size "$2"; }

bench_window() { # stem size_kb round
  link_source "$1"
  if (($3 % 2 == 0)); then
    window_split "$1" "$2"
    link_source "$1"
    run "window $1 cli" window_cli "$1" "$2"
  else
    run "window $1 cli" window_cli "$1" "$2"
    link_source "$1"
    window_split "$1" "$2"
  fi
  rm -rf "${work:?}/win"
}

if [ "$quick" = 1 ]; then
  :
elif command -v Xvfb >/dev/null; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  sleep 1
else
  echo "No Xvfb: the window's split is not measured (apt-get install xvfb)." >&2
fi

# One untimed pass of each tool over the small source first, so that no
# tool's first timed round pays for loading its program and libraries.
for tool in "${tools[@]}" bare; do
  mkdir "$work/$tool"
  "split_$tool" small 1900 1945600 >/dev/null
  "join_$tool" small 1900 1945600 >/dev/null
  rm -rf "${work:?}/$tool"
done

for ((round = 0; round < rounds; ++round)); do
  echo "Round $((round + 1)) of $rounds"
  for ((row = 0; row < ${#row_stems[@]}; ++row)); do
    bench_row "$row" "$round"
  done
  [ -z "$xvfb_pid" ] || bench_window big 1900 "$round"
  bench_sums "$round"
  bench_pipes "$round"
  [ "$disk" = 0 ] || bench_disk "$round"
done

# median TIMES, fastest TIMES: of a list of microseconds, in microseconds.
median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -n |
    awk '{a[NR] = $1} END {printf "%d", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
fastest() { tr ' ' '\n' <<<"$1" | grep . | sort -n | head -1; }
# seconds MEDIAN FASTEST: "median (fastest)" in seconds.
seconds() { awk -v m="$1" -v f="$2" 'BEGIN {printf "%7.3f (%6.3f)", m / 1e6, f / 1e6}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo
echo "$method"
echo "The 5 GB source is sparse: its holes read fast for every tool alike."
echo
echo "Seconds: medians of $rounds rounds (fastest round in brackets); ratios of the medians."
yardsticks=("${tools[@]:1}")
table_head() {
  local line tool
  line=$(printf '%-26s' operation)
  for tool in "${tools[@]}"; do line+=$(printf ' %17s' "${tool_name[$tool]}"); done
  for tool in "${yardsticks[@]}"; do line+=$(printf ' %10s' "ours/${tool_short[$tool]}"); done
  echo "$line"
}
verdicts=()
table_row() { # op key name
  local line tool best against verdict
  local -A med=()
  line=$(printf '%-26s' "$1 $3")
  for tool in "${tools[@]}"; do
    med[$tool]=$(median "${times[$1 $2 $tool]}")
    line+=" $(seconds "${med[$tool]}" "$(fastest "${times[$1 $2 $tool]}")")"
  done
  best=""
  for tool in "${yardsticks[@]}"; do
    line+=$(printf ' %10s' "$(ratio "${med[ours]}" "${med[$tool]}")")
    if [ -z "$best" ] || ((med[$tool] < med[$best])); then best=$tool; fi
  done
  echo "$line"
  # Judged on the ratio as printed: a difference below 0.5 % is far inside
  # what separates two rounds.
  against=$(ratio "${med[ours]}" "${med[$best]}")
  verdict=$(awk -v r="$against" 'BEGIN {print (r <= 1 ? "no slower" : "slower")}')
  verdicts+=("$(printf '  %-26s %-10s (%s of %s, the faster)' "$1 $3" \
    "$verdict" "$against" "${tool_name[$best]}")")
}
table_head
for ((row = 0; row < ${#row_stems[@]}; ++row)); do
  for op in split join; do table_row "$op" "${row_stems[row]}" "${row_names[row]}"; done
done
if [ "$disk" = 1 ]; then
  echo
  echo "On the disk ($disk_dir, $(stat -f -c %T "$disk_dir")), sync inside each timing:"
  table_head
  for op in split join; do table_row "$op" disk "1.8 GB disk+sync"; done
fi
echo
echo "Ours against the faster of coreutils and 7-Zip, by the medians:"
printf '%s\n' "${verdicts[@]}"

echo
echo "What the sums cost ours, 1.8 GB / 1900 KB, by turns in the same rounds:"
printf '%-26s %17s %17s %10s %9s\n' operation "with sums" "without" with/wout "cost (s)"
for op in split join; do
  with=$(median "${times[$op sums ours]}")
  bare=$(median "${times[$op sums bare]}")
  printf '%-26s %s %s %10s %9s\n' "$op 1.8 GB / 1900 KB" \
    "$(seconds "$with" "$(fastest "${times[$op sums ours]}")")" \
    "$(seconds "$bare" "$(fastest "${times[$op sums bare]}")")" \
    "$(ratio "$with" "$bare")" "$(awk -v a="$with" -v b="$bare" 'BEGIN {printf "%.3f", (a - b) / 1e6}')"
done

echo
echo "Through pipes, 1.8 GB / 1900 KB (split - against split -b -, join --stdout against cat):"
printf '%-26s %17s %17s %10s\n' operation ours coreutils ours/core
for op in split join; do
  ours_pipe=$(median "${times[$op pipes pipe]}")
  core_pipe=$(median "${times[$op pipes catpipe]}")
  printf '%-26s %s %s %10s\n' "$op 1.8 GB / 1900 KB" \
    "$(seconds "$ours_pipe" "$(fastest "${times[$op pipes pipe]}")")" \
    "$(seconds "$core_pipe" "$(fastest "${times[$op pipes catpipe]}")")" \
    "$(ratio "$ours_pipe" "$core_pipe")"
done

if [ -n "$xvfb_pid" ]; then
  window=$(median "${times[window big window]}")
  cli_time=$(median "${times[window big cli]}")
  echo
  printf '%-24s %17s %17s %10s\n' operation window fettarola-cli ratio
  printf '%-24s %s %s %10s\n' "window split 1900 KB" \
    "$(seconds "$window" "$(fastest "${times[window big window]}")")" \
    "$(seconds "$cli_time" "$(fastest "${times[window big cli]}")")" \
    "$(ratio "$window" "$cli_time")"
  echo "  (the window's click against fettarola-cli on the same file)"
fi

peak() { # stem size: peak resident memory of a split, in KB
  local out
  mkdir "$work/ours"
  out=$( { /usr/bin/time -f '%M' "$cli" split "$work/$1.bin" --size "$2" --into "$work/ours" \
    >/dev/null; } 2>&1 | tail -1)
  rm -rf "${work:?}/ours"
  echo "$out"
}
small_peak=$(peak small 1900)
big_peak=$(peak big 1900)
echo
echo "peak memory, split of 20 MB:  ${small_peak} KB"
echo "peak memory, split of 1.8 GB: ${big_peak} KB (difference $((big_peak - small_peak)) KB)"

# check in the C locale and in English: milliseconds, median and fastest.
language_row() {
  local set=$work/language csv=$work/language.csv
  if ! locale -a 2>/dev/null | grep -qiE '^en_US\.utf-?8$'; then
    echo
    echo "No language row: the locale en_US.UTF-8 is not installed (apt-get install locales-all)."
    return
  fi
  mkdir "$set"
  head -c 250000 /dev/urandom >"$set/small.bin"
  "$cli" split "$set/small.bin" --size 100 -q
  hyperfine -N --warmup 20 --runs 300 --style none --export-csv "$csv" \
    -n "LANG=C" "env -i LANG=C '$cli' check '$set/small.000'" \
    -n "LANG=en_US.UTF-8" "env -i LANG=en_US.UTF-8 '$cli' check '$set/small.000'" >/dev/null
  echo
  echo "check of 3 pieces of 100 KB, by language (hyperfine, 300 runs each, one after the other):"
  printf '%-18s %12s %12s\n' environment "median (ms)" "fastest (ms)"
  awk -F, 'NR > 1 {printf "%-18s %12.2f %12.2f\n", $1, $4 * 1000, $7 * 1000; m[NR] = $4}
    END {printf "%-18s %12.2f (ratio of the medians)\n", "English/C", m[3] / m[2]}' "$csv"
  rm -rf "$set" "$csv"
}
language_row
