#!/usr/bin/env bash
# Sets up, builds and starts Fettarola. Arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${FETTAROLA_BUILD_DIR:-$top/build}
if [ $# -eq 0 ]; then set -- --help; fi
exec "$build/fettarola-cli" "$@"
