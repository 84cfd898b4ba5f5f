#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A split and a join onto a slow device, as a USB stick is: when
# fettarola-cli says it is done, the device itself has taken every byte of
# the pieces and of the joined file, not only the page cache, so that the
# user may pull the stick out. The device's own count of sectors written says
# so, read before and after each run; nothing here is timed.
#   slow_device_flush.sh FETTAROLA_CLI SLOW_MEDIA_SH
# Skips (77), saying why, where a slow device cannot be made: not root, no
# losetup or mkfs.ext4, no blkio controller of cgroup v1.
set -uo pipefail
cli=$1 media=$2

skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "a loop device needs root"
for tool in losetup mkfs.ext4 lsblk findmnt timeout; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
[ -r "$media" ] || skip "no slow device maker at $media"
[ -w /sys/fs/cgroup/blkio/blkio.throttle.write_bps_device ] || skip "needs cgroup v1's blkio throttle"

# shellcheck source=/dev/null
. "$media"
work=$(mktemp -d)
stick=$work/stick
child=''
# The device goes on every way out; a signal ends the script through EXIT.
# A program still writing there is stopped first: a busy device would stay.
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  if [ -n "$child" ]; then
    kill "$child"
    wait "$child"
  fi
  slow_media_down
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

slow_media_up "$stick" || skip "slow_media_up could not make a loop device with ext4"
mkdir "$stick/pezzi" "$stick/unito" || exit 1
head -c $((20 << 20)) /dev/urandom >"$work/dati.bin" || exit 1
slow_media_slow 5 || skip "slow_media_slow could not throttle the device to 5 MB/s"
stat_file=/sys/block/$(basename "$(findmnt -no SOURCE "$stick")")/stat
sectors_written() { awk '{ print $7 }' "$stat_file"; }

failed=0
# Runs fettarola-cli with ARGS, then compares what the device took meanwhile
# with the bytes of FILES (a glob, expanded after the run).
expect_on_device() {
  local what=$1 files=$2 before after status bytes=0 taken file
  shift 2
  before=$(sectors_written)
  # In the background, so that a signal reaches the trap at once.
  timeout 45 "$cli" "$@" >"$work/out" 2>&1 &
  child=$!
  wait "$child"
  status=$?
  child=''
  after=$(sectors_written)
  if [ "$status" != 0 ]; then
    echo "FAIL: $what: fettarola-cli exited $status: $(cat "$work/out")"
    failed=1
    return
  fi
  # shellcheck disable=SC2086 # the glob is meant to expand
  for file in $files; do
    bytes=$((bytes + $(stat -c %s "$file")))
  done
  taken=$(((after - before) * 512))
  if [ "$bytes" = 0 ] || [ "$taken" -lt "$bytes" ]; then
    echo "FAIL: $what: when fettarola-cli said it was done the device had taken $taken bytes" \
      "of the $bytes it wrote"
    failed=1
  else
    echo "ok: $what: the device had taken $taken bytes of $bytes"
  fi
}

expect_on_device "split" "$stick/pezzi/dati.[0-9][0-9][0-9]" \
  split "$work/dati.bin" --size 3M --into "$stick/pezzi"
# What the device still owed the split is not the join's.
sync -f "$stick"
expect_on_device "join" "$stick/unito/dati.bin" \
  join "$stick/pezzi/dati.000" --yes --into "$stick/unito"
if ! cmp -s "$work/dati.bin" "$stick/unito/dati.bin"; then
  echo "FAIL: the joined file differs from the source"
  failed=1
fi
exit $failed
