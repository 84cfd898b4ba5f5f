#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts Fettarola's window. Only the window and what
# it needs are built, not the tests: on a fresh machine the window is up
# in a few minutes. Arguments go to the window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" fettarola
build=${FETTAROLA_BUILD_DIR:-$top/build}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start Fettarola from a desktop session (or run it under xvfb-run)." >&2
fi
exec "$build/fettarola" "$@"
