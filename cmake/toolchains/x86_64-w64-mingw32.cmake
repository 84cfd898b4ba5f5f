# SPDX-License-Identifier: GPL-3.0-or-later
# Windows (x86_64) from Debian: g++-mingw-w64-x86-64-posix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FETTAROLA_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Tests run under Wine's 64-bit loader, which Debian keeps out of PATH.
find_program(FETTAROLA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FETTAROLA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FETTAROLA_WINE64})
endif()
