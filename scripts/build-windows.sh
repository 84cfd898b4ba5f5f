#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Fettarola (the window and fettarola-cli) and the tests for
# 64-bit Windows into build-win64/ and for 32-bit Windows into build-win32/,
# with Debian's mingw-w64, then makes the packages in build-windows/: an
# installer for each (NSIS, by cpack) and one zip with both builds'
# programs. Prints where the programs and the packages are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-windows.sh"
for pair in win64:x86_64 win32:i686; do
  build=$top/build-${pair%%:*}
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/${pair##*:}-w64-mingw32.cmake" >/dev/null
  cmake --build "$build"
done

packages=$top/build-windows
mkdir -p "$packages"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$top/build-win64/CPackConfig.cmake")
[ -n "$version" ] || { echo "build-windows: no version in build-win64/CPackConfig.cmake" >&2; exit 1; }
for bits in 64 32; do
  echo "cpack: the ${bits}-bit installer"
  cpack --config "$top/build-win$bits/CPackConfig.cmake" -B "$packages" >/dev/null
done
# The zip: each build installed, stripped, into a folder of its own.
zip_name=Fettarola-$version-windows
stage=$packages/_zip
rm -rf "$stage" "$packages/$zip_name.zip"
for bits in 64 32; do
  cmake --install "$top/build-win$bits" --strip --prefix "$stage/$zip_name/$bits-bit" >/dev/null
done
(cd "$stage" && cmake -E tar cf "$packages/$zip_name.zip" --format=zip "$zip_name")
rm -rf "$stage" "$packages/_CPack_Packages"

echo
for bits in 64 32; do
  echo "Windows ${bits}-bit: $top/build-win$bits/fettarola.exe $top/build-win$bits/fettarola-cli.exe"
done
echo "Installers: $packages/Fettarola-$version-win64.exe"
echo "            $packages/Fettarola-$version-win32.exe"
echo "Zip (both): $packages/$zip_name.zip"
