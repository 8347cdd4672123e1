# syscheck.exe: one standalone PE32 console program that imports nothing at
# load time but kernel32.dll and msvcrt.dll.
enable_language(RC)

set(SYSCHECK_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/syscheck.manifest)
configure_file(app/syscheck.manifest.in ${SYSCHECK_MANIFEST} @ONLY)
configure_file(app/syscheck.rc.in ${CMAKE_CURRENT_BINARY_DIR}/syscheck.rc @ONLY)

# Small and self-contained: no debug information, unused sections dropped,
# the C++ runtime linked in.
set(SYSCHECK_WINDOWS_LINK_OPTIONS
  -municode -static -s -Wl,--gc-sections -Wl,--no-insert-timestamp)
add_compile_options(-ffunction-sections -fdata-sections)
target_compile_options(syscheck_core PRIVATE -ffunction-sections -fdata-sections)

add_executable(syscheck
  platform/win32/win32_platform.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/syscheck.rc)
target_compile_options(syscheck PRIVATE -municode)
target_link_libraries(syscheck PRIVATE syscheck_core)
target_link_options(syscheck PRIVATE ${SYSCHECK_WINDOWS_LINK_OPTIONS})
set_target_properties(syscheck PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The helpers that the end-to-end tests run under Wine.
option(SYSCHECK_BUILD_TEST_TOOLS "Build the Windows helpers of the end-to-end tests" ON)
if(SYSCHECK_BUILD_TEST_TOOLS)
  add_subdirectory(tests/e2e/tools)
endif()

option(SYSCHECK_BUILD_BENCH "Build the programs scripts/bench compares with" ON)
if(SYSCHECK_BUILD_BENCH)
  add_subdirectory(bench)
endif()
