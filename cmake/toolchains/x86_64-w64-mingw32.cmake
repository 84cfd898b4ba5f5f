# Windows (x86_64) from Debian with mingw-w64's POSIX-threads compilers
# (g++-mingw-w64-x86-64-posix). Programs link the C++ runtime, libgcc and
# winpthread statically, so they need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FETTAROLA_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${FETTAROLA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FETTAROLA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FETTAROLA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FETTAROLA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine's 64-bit loader, which Debian keeps out of PATH.
find_program(FETTAROLA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FETTAROLA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FETTAROLA_WINE64})
endif()
