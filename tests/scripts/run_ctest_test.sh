#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run-ctest.sh, the rule test-windows.sh runs each Windows suite
# by, against a stand-in for CTest that fails as each case plans: a failure
# stands whether or not it passes when run again, unless the test is a
# listed Wine quirk that passed the second time. Then the project's own
# list is read as the script reads it.
#   run_ctest_test.sh SCRIPT QUIRKS
set -uo pipefail
script=$1 project_quirks=$2
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/Testing/Temporary"
# The stand-in takes the next line of the plan for each run: "pass", or
# "fail" and the names of the tests that fail (none: CTest stopped before
# any test, and wrote no list). It writes the names as CTest does, and
# each run's options.
cat >"$work/bin/ctest" <<'EOF'
#!/usr/bin/env bash
plan=$WORK/plan calls=$WORK/calls
step=$(($(wc -l <"$calls") + 1))
echo "$*" >>"$calls"
read -r verdict names <<<"$(sed -n "${step}p" "$plan")"
[ "$verdict" = pass ] && exit 0
log=$WORK/build/Testing/Temporary/LastTestsFailed.log
number=0
[ -z "$names" ] && exit 8
for name in $names; do
  number=$((number + 1))
  echo "$number:$name"
done >"$log"
exit 8
EOF
chmod +x "$work/bin/ctest"
export WORK=$work

quirks=$work/quirks.txt
cat >"$quirks" <<'EOF'
# a comment, then a blank line

WineTest.StartsSlowly   Wine's first start of a prefix can time out (a log)
EOF

# case NAME EXPECTED_STATUS EXPECTED_RUNS PLAN...: the script's status, how
# many times CTest ran, and the text it gave are checked.
output=
run_case() {
  local what=$1 expected=$2 runs=$3
  shift 3
  printf '%s\n' "$@" >"$work/plan"
  : >"$work/calls"
  local status=0
  output=$(PATH=$work/bin:$PATH "$script" "$work/build" "$quirks" --output-on-failure -j2 2>&1) ||
    status=$?
  [ "$status" -eq "$expected" ] || fail "$what: exits $status, not $expected; it said: $output"
  [ "$(wc -l <"$work/calls")" -eq "$runs" ] ||
    fail "$what: CTest ran $(wc -l <"$work/calls") times, not $runs: $(cat "$work/calls")"
}
said() {
  [[ $output == *"$2"* ]] || fail "$1: does not say '$2': $output"
}

run_case "a run that passes" 0 1 pass
grep -qx -- "--test-dir $work/build --output-on-failure -j2" "$work/calls" ||
  fail "the options are not given to CTest as they came: $(cat "$work/calls")"

run_case "a test that fails and then passes" 8 2 "fail CliTest.Once" pass
said "flaky" "flaky (passed when run again), and no known Wine quirk: CliTest.Once"
sed -n 2p "$work/calls" | grep -q -- "--rerun-failed" ||
  fail "the second run is not of the failed tests alone: $(cat "$work/calls")"

run_case "a test that fails twice" 8 2 "fail CliTest.Always" "fail CliTest.Always"
said "fails twice" "FAILED again"

run_case "a listed quirk that passes when run again" 0 2 "fail WineTest.StartsSlowly" pass
said "listed quirk" "a known Wine quirk: Wine's first start of a prefix can time out (a log)"

run_case "a listed quirk that fails twice" 8 2 "fail WineTest.StartsSlowly" \
  "fail WineTest.StartsSlowly"

run_case "a listed quirk beside an unlisted test" 8 2 "fail WineTest.StartsSlowly CliTest.Once" pass
said "beside an unlisted test" "no known Wine quirk: CliTest.Once"

for name in WineTest.StartsSlowlyToo WineTest.Starts Slowly; do
  run_case "$name, a name that is not quite a listed one" 8 2 "fail $name" pass
done

# A list of failures left by an earlier run does not speak for this one.
echo "1:WineTest.StartsSlowly" >"$work/build/Testing/Temporary/LastTestsFailed.log"
run_case "a run stopped before any test, after a listed failure" 8 2 "fail" pass
said "stopped before any test" "flaky (passed when run again), and no known Wine quirk: (listing)"
sed -n 2p "$work/calls" | grep -q -- "--rerun-failed" &&
  fail "a run that named no test is run again as failed tests: $(cat "$work/calls")"

printf 'WineTest.NoReason\n' >"$quirks"
run_case "a quirk listed without its reason" 2 0 pass
said "without its reason" "the quirk 'WineTest.NoReason' has no reason"

# The project's own list, as the script reads it.
cp "$project_quirks" "$quirks"
run_case "the project's list of Wine quirks" 0 1 pass

exit "$failed"
