#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a build's CTest suite once, and a failure stands: the tests that
# failed are run once more only to tell the log whether they fail every
# time or now and then. The run then fails, unless every test that failed
# is listed in QUIRKS as a known quirk of Wine and passed when run again.
#   run-ctest.sh BUILD QUIRKS [CTEST OPTIONS...]
# QUIRKS holds one entry a line: the test's name as CTest gives it, then
# the reason, which is required; "#" starts a comment. The name
# "(listing)" stands for a run that stopped before any test had a result
# (CTest lists the Windows tests by running them under Wine).
set -uo pipefail
build=$1 quirks=$2
shift 2
label=$(basename "$build")
say() { echo "run-ctest: $label: $*" >&2; }

# The entries of the list, checked before anything runs: a quirk without
# its reason is refused.
declare -A reasons=()
if [ ! -r "$quirks" ]; then
  say "the list of known Wine quirks, $quirks, cannot be read"
  exit 2
fi
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
  line_number=$((line_number + 1))
  line=${line%%#*}
  read -r name reason <<<"$line" || true
  [ -n "${name:-}" ] || continue
  if [ -z "${reason:-}" ]; then
    say "$quirks:$line_number: the quirk '$name' has no reason"
    exit 2
  fi
  reasons[$name]=$reason
done <"$quirks"

# CTest names the tests that failed in this file, "NUMBER:NAME" a line. One
# left by an earlier run must not speak for this one.
failed_log=$build/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
status=0
ctest --test-dir "$build" "$@" || status=$?
[ "$status" -eq 0 ] && exit 0

failed=()
if [ -f "$failed_log" ]; then
  mapfile -t failed < <(sed -e 's/^[0-9]*://' -e '/^$/d' "$failed_log")
fi
if [ "${#failed[@]}" -eq 0 ]; then
  failed=("(listing)")
  say "the run failed (status $status) before any test had a result; running it once more to tell whether that lasts"
  again=0
  ctest --test-dir "$build" "$@" || again=$?
else
  say "the run failed (status $status): ${failed[*]}; running those once more to tell whether they are flaky"
  again=0
  ctest --test-dir "$build" --rerun-failed "$@" || again=$?
fi

if [ "$again" -ne 0 ]; then
  say "FAILED again (status $again): not flaky, a fault"
  exit "$status"
fi
unlisted=()
for name in "${failed[@]}"; do
  if [ -n "${reasons[$name]+listed}" ]; then
    say "flaky: $name passed when run again; a known Wine quirk: ${reasons[$name]}"
  else
    unlisted+=("$name")
  fi
done
if [ "${#unlisted[@]}" -ne 0 ]; then
  say "FAILED: flaky (passed when run again), and no known Wine quirk: ${unlisted[*]}"
  exit "$status"
fi
exit 0
