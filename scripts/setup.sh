#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need, when missing:
# e2fsprogs and mount make the slow device the flush test writes to;
# hardinfo is the system-information tool that the About box's "System
# Info..." starts, as the registry file names it (sysinfo/fettarola.reg);
# clang and its runtime libraries (libFuzzer among them) build the fuzz
# targets that the test command runs; gettext makes the catalogues and
# checks them, and locales-all gives the tests the locales they run under;
# groff-base and man-db format and read the manual pages in their test,
# desktop-file-utils and appstream validate the desktop entry and the
# metainfo in theirs; openbox is the window manager under which the window
# tests close the window as a user does (its close button, Alt+F4), and
# x11-utils' xprop finds where openbox drew that button; libgcrypt20-dev
# gives the recovery data its MD5 and CRC-32, and par2 is the standard tool
# the recovery tests hold that data to.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" g++ cmake ninja-build libgtest-dev qt6-base-dev \
  libxcb1-dev qt6-translations-l10n libxxhash-dev xxhash xvfb xauth xdotool e2fsprogs mount \
  hardinfo clang libclang-rt-dev gettext locales-all groff-base man-db desktop-file-utils \
  appstream openbox x11-utils libgcrypt20-dev par2
