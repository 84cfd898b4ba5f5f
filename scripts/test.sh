#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: a short fuzzing run, then CTest. The
# test that writes about 9 GB (label "large") runs only when CI=true or
# FETTAROLA_LARGE_TESTS=1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
# A short fuzzing run first, so that CTest's summary closes the output.
"$top/scripts/fuzz.sh" "${FETTAROLA_FUZZ_SECONDS:-10}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${FETTAROLA_BUILD_DIR:-$top/build}" --output-on-failure -j"$(nproc)"
