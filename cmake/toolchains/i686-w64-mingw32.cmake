# Windows (i686) from Debian with mingw-w64's POSIX-threads compilers
# (g++-mingw-w64-i686-posix). Programs link the C++ runtime, libgcc and
# winpthread statically, so they need no DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FETTAROLA_MINGW_TRIPLET i686-w64-mingw32)

set(CMAKE_C_COMPILER ${FETTAROLA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FETTAROLA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FETTAROLA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FETTAROLA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# 32-bit programs run under Wine only where the kernel can start them and
# Wine's 32-bit part is installed; without it the tests are built, not run.
find_program(FETTAROLA_WINE NAMES wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FETTAROLA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FETTAROLA_WINE})
endif()
