#!/usr/bin/env bash
# Cross-builds the window, fettarola-cli and the tests for 64-bit Windows
# into build-win64/ and for 32-bit Windows into build-win32/, with Debian's
# mingw-w64, and prints where fettarola.exe and fettarola-cli.exe are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-windows.sh"
for pair in win64:x86_64 win32:i686; do
  build=$top/build-${pair%%:*}
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/${pair##*:}-w64-mingw32.cmake" >/dev/null
  cmake --build "$build"
done
echo
for bits in 64 32; do
  echo "Windows ${bits}-bit: $top/build-win$bits/fettarola.exe $top/build-win$bits/fettarola-cli.exe"
done
