#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that the Windows build, its packages and its
# tests need, when missing: mingw-w64's compilers, GoogleTest's sources,
# xxHash's header (libxxhash-dev: the builds take a copy of xxhash.h),
# Wine, NSIS for the installers, Python 3, which draws the programs' icon
# and logo for their resources, Xvfb and xdotool, on which the window's
# keyboard test runs, gettext, which compiles the catalogues the programs
# carry, and locales-all: Wine takes the programs' language from the locale
# the tests give it (Italian, English, German), when that is installed;
# openbox, the window manager under which the keyboard test closes the
# window as a user does (its close button, Alt+F4), and x11-utils, whose
# xprop finds where openbox drew that button; libgcrypt-mingw-w64-dev, the
# recovery data's MD5 and CRC-32 for both Windows builds.
#
# 32-bit Wine (wine32, from Debian's i386 architecture) runs the 32-bit
# build's tests. It is installed only where the kernel starts 32-bit
# programs (scripts/kernel-runs-32-bit.sh); elsewhere the 32-bit tests skip
# and say why.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-packages.sh" cmake ninja-build g++-mingw-w64-x86-64-posix \
  g++-mingw-w64-i686-posix googletest libxxhash-dev wine wine64 nsis python3 \
  xvfb xauth xdotool gettext locales-all binutils openbox x11-utils libgcrypt-mingw-w64-dev

if reason=$("$top/scripts/kernel-runs-32-bit.sh"); then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Adding Debian's i386 architecture, for 32-bit Wine"
    $sudo dpkg --add-architecture i386
  fi
  "$top/scripts/install-packages.sh" wine32:i386
else
  echo "setup-windows: no 32-bit Wine: $reason"
fi
