# Cross-compiles the programs for 64-bit Windows with Debian's mingw-w64
# (the POSIX-threads variant, which the C++ library's threads need), and
# runs what the build runs (the test discovery, the tests) under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# wine64 itself, where Debian keeps it: the wine script beside it asks for
# the 32-bit wine on every start.
find_program(CHECKERS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CHECKERS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CHECKERS_WINE})
endif()
