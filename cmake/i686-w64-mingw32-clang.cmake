# Cross build for 32-bit Windows with Clang (Debian clang and lld,
# --target=i686-w64-mingw32) against MinGW-w64's headers and libraries and
# the C++ library of Debian's MinGW-w64 g++ of the thread model
# SYSCHECK_MINGW_THREADS names (mingw_target.cmake).
#
# Clang 14 finds no C++ library in Debian's layout: it looks for GCC
# folders named by a version number, and Debian's are named 12-win32 and
# 12-posix. So the folder is asked of that g++ itself and named here.
include(${CMAKE_CURRENT_LIST_DIR}/mingw_target.cmake)

find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET ${_triplet})
set(CMAKE_C_COMPILER_TARGET ${_triplet})
# -fuse-ld=lld below: fail here, not at the first link, when lld is missing.
find_program(_syscheck_lld NAMES ld.lld REQUIRED)

find_program(_syscheck_mingw_gxx NAMES ${_triplet}-g++-${SYSCHECK_MINGW_THREADS} REQUIRED)
execute_process(COMMAND ${_syscheck_mingw_gxx} -print-libgcc-file-name
  OUTPUT_VARIABLE _syscheck_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(_syscheck_gcc_dir ${_syscheck_libgcc} DIRECTORY)
if(NOT EXISTS ${_syscheck_gcc_dir}/include/c++/${_triplet})
  message(FATAL_ERROR "no MinGW-w64 C++ library in ${_syscheck_gcc_dir}")
endif()

# With the sysroot, Clang searches MinGW-w64's headers and none of the
# build machine's; the C++ library's headers are added for compiling only.
set(CMAKE_SYSROOT /usr/${_triplet})
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${_syscheck_gcc_dir}/include/c++
  ${_syscheck_gcc_dir}/include/c++/${_triplet}
  ${_syscheck_gcc_dir}/include/c++/backward)
# -B: link GCC's crtbegin.o and crtend.o, as g++ does, not MinGW-w64's own.
# libgcc's DWARF unwinder finds a program's frames only through the
# registration that GCC's crtbegin.o makes; with MinGW-w64's, a C++
# exception thrown in the program can never be caught and ends it.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${_syscheck_gcc_dir} -B${_syscheck_gcc_dir}")
endforeach()
