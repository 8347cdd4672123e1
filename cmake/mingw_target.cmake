# What both toolchain files for 32-bit Windows share (i686-w64-mingw32.cmake
# for g++, i686-w64-mingw32-clang.cmake for Clang): the target, the thread
# model and where MinGW-w64's headers and libraries are found. Sets
# _triplet. SYSCHECK_MINGW_THREADS picks the thread model of MinGW-w64's
# build of the compiler and its C++ library: win32 (the default) needs no
# winpthread and no pthread emulation, and builds the product; posix has
# std::mutex, which GoogleTest needs, and builds the test programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT SYSCHECK_MINGW_THREADS)
  set(SYSCHECK_MINGW_THREADS win32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SYSCHECK_MINGW_THREADS)

set(_triplet i686-w64-mingw32)
find_program(CMAKE_RC_COMPILER NAMES ${_triplet}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
