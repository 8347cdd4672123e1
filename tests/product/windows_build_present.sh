#!/bin/sh
# windows_build_present.sh WINDOWS_BUILD_DIR: fails, saying what is missing
# and how to make it, when the windows-x86 build lacks a file that the
# product and end-to-end tests run. CTest then runs none of them and fails.
set -eu
build=$1
missing=""
for file in syscheck.exe syscheck_e2e.exe syscheck_platform_tests.exe old-loader/syscheck.exe tools/runner.exe \
            tools/plainload.exe planted/planted.dll bench/empty.exe; do
  [ -f "$build/$file" ] || missing="$missing $file"
done
if [ -n "$missing" ]; then
  echo "windows_build_present: $build lacks:$missing" >&2
  echo "build it first: cmake --preset windows-x86 && cmake --build --preset windows-x86" >&2
  exit 1
fi
echo "the windows-x86 build in $build has everything the tests run"
