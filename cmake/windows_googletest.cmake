# GoogleTest (with GoogleMock) for the Windows test programs, built from the
# sources that Debian's googletest package ships, with its own threads
# through Win32 and nothing of it installed. Needs MinGW-w64's posix thread
# model, for std::mutex.
set(SYSCHECK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${SYSCHECK_GOOGLETEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
