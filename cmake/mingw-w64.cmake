# Cross-building for 64-bit Windows with Debian's MinGW-w64 (its win32-thread compilers). The
# libraries the program links are found only under MinGW's own tree and under the prefixes given
# as ZOVORE1_LIBRARIES, where scripts/windows builds Bullet and freeglut.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile reads this file again, in a project of its own that needs the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZOVORE1_LIBRARIES)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZOVORE1_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
