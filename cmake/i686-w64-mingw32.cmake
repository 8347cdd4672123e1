# Cross build for 32-bit Windows with MinGW-w64 (Debian g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_triplet i686-w64-mingw32)
# The win32 thread model needs no winpthread DLL and no pthread emulation.
find_program(CMAKE_CXX_COMPILER NAMES ${_triplet}-g++-win32 ${_triplet}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_triplet}-gcc-win32 ${_triplet}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_triplet}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
