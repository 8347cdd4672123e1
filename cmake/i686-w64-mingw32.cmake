# Cross build for 32-bit Windows with MinGW-w64 (Debian g++-mingw-w64-i686).
# SYSCHECK_MINGW_THREADS picks the compilers' thread model: win32 (the
# default) needs no winpthread and no pthread emulation, and builds the
# product; posix has std::mutex, which GoogleTest needs, and builds the
# end-to-end suite.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT SYSCHECK_MINGW_THREADS)
  set(SYSCHECK_MINGW_THREADS win32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SYSCHECK_MINGW_THREADS)

set(_triplet i686-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${_triplet}-g++-${SYSCHECK_MINGW_THREADS} REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_triplet}-gcc-${SYSCHECK_MINGW_THREADS} REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_triplet}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
