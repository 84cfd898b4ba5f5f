# SPDX-License-Identifier: GPL-3.0-or-later
# Windows (i686) from Debian: g++-mingw-w64-i686-posix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FETTAROLA_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# 32-bit programs run under Wine's 32-bit loader, which Debian keeps out of
# PATH, only where the kernel can start them and wine32:i386 is installed
# (scripts/test-windows.sh tells); elsewhere the tests are built, not run.
find_program(FETTAROLA_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(FETTAROLA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FETTAROLA_WINE})
endif()
