# Cross build for 32-bit Windows with MinGW-w64's g++ (Debian
# g++-mingw-w64-i686), of the thread model SYSCHECK_MINGW_THREADS names
# (mingw_target.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/mingw_target.cmake)

find_program(CMAKE_CXX_COMPILER NAMES ${_triplet}-g++-${SYSCHECK_MINGW_THREADS} REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_triplet}-gcc-${SYSCHECK_MINGW_THREADS} REQUIRED)
