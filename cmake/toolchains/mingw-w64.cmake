# SPDX-License-Identifier: GPL-3.0-or-later
# What both Windows toolchains share, for the FETTAROLA_MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR they set first: Debian's mingw-w64 POSIX-threads
# compilers, and programs that link the C++ runtime, libgcc and winpthread
# statically, so they need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${FETTAROLA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FETTAROLA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FETTAROLA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FETTAROLA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
