#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (or $FETTAROLA_BUILD_DIR): the targets
# named as arguments (and what they need), or everything, the tests too.
#   build.sh [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FETTAROLA_BUILD_DIR:-$top/build}
# FETTAROLA_CMAKE_OPTIONS: more -D options, e.g. -DFETTAROLA_BENCH=ON or
# -DCMAKE_BUILD_TYPE=Debug (the later one holds). With ccache installed,
# compiles go through it, so that a second build tree costs little.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  ${FETTAROLA_CMAKE_OPTIONS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" --target "$@"
else
  cmake --build "$build"
fi
