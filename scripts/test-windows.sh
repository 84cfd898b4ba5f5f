#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, cross-builds for Windows (scripts/build-windows.sh) and runs the
# tests of both builds under Wine: the 64-bit build's under wine64, then the
# 32-bit build's under 32-bit Wine, each in a Wine prefix of its own. Where
# the kernel cannot start 32-bit programs, or 32-bit Wine is missing, the
# 32-bit run is skipped with a message saying why.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build-windows.sh"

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

export WINEDEBUG=-all

# run_suite BUILD WINE ARCH: the build's CTest suite under WINE, in a prefix
# of its own (BUILD/wine-prefix) of Wine's architecture ARCH.
run_suite() {
  local build=$1 wine=$2 status=0
  export WINEPREFIX=$build/wine-prefix WINEARCH=$3
  # The prefix is made, and one server started for the whole run, before
  # the tests run in parallel: several first starts at once break their
  # connections. A server that an earlier run, cut short, left serving the
  # prefix is stopped first: a second one would not start.
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
  "$wine" wineboot --init >/dev/null 2>&1
  # Windows the tests open go to Wine's null driver: no X display is
  # needed, and none is disturbed.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
  # A failure stands: a rerun only tells whether it was flaky, and only a
  # test listed as a known Wine quirk, with its reason, is forgiven.
  "$top/scripts/run-ctest.sh" "$build" "$top/tests/known_wine_quirks.txt" \
    --output-on-failure -j"$(nproc)" || status=$?
  wineserver -k || true
  return "$status"
}

status=0
echo "test-windows: the 64-bit tests, under wine64"
run_suite "$top/build-win64" /usr/lib/wine/wine64 win64 || status=$?

wine32=/usr/lib/wine/wine
if ! reason=$("$top/scripts/kernel-runs-32-bit.sh"); then
  echo "test-windows: SKIPPED the 32-bit tests: $reason"
elif ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
  echo "test-windows: SKIPPED the 32-bit tests: 32-bit Wine is not installed (Debian package wine32:i386)"
else
  echo "test-windows: the 32-bit tests, under 32-bit Wine"
  run_suite "$top/build-win32" "$wine32" win32 || status=$?
fi
exit "$status"
