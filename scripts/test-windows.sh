#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, cross-builds for Windows (scripts/build-windows.sh) and runs the
# 64-bit tests under Wine. The 32-bit build is only built and linked: a
# kernel without 32-bit support cannot start its programs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build-windows.sh"
build=$top/build-win64

# The cross-platform round trip runs the Linux fettarola-cli too, from
# build/: brought up to date there, or built in a new build/. Without it
# that test skips itself.
if [[ -f $top/build/CMakeCache.txt ]] ||
    cmake -S "$top" -B "$top/build" -G Ninja >/dev/null; then
  cmake --build "$top/build" --target fettarola-cli ||
    echo "The Linux fettarola-cli did not build: the round trip will be skipped" >&2
else
  echo "build/ could not be configured: the round trip will be skipped" >&2
fi

# A Wine of its own for the tests, quiet; it is made on the first run, which
# takes a while.
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
# The prefix is made, and one server started for the whole run, before the
# tests run in parallel: several first starts at once break their
# connections.
# A server that an earlier run, cut short, left serving the prefix is
# stopped first: a second one would not start.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
# Windows the tests open go to Wine's null driver: no X display is needed,
# and none is disturbed.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
  >/dev/null 2>&1 </dev/null
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?
# Under load Wine now and then fails to start a test program at all, and
# CTest, which lists the Windows tests by running them, then stops before
# any test. The whole run is made once more, and told: a test that really
# fails fails again.
if [ "$status" -ne 0 ]; then
  echo "test-windows: the Windows run failed (status $status); running it once more" >&2
  status=0
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?
fi
wineserver -k || true
exit "$status"
