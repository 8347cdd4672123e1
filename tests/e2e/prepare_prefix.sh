#!/bin/sh
# Lays out the Wine prefix that the end-to-end tests run in:
#   prepare_prefix.sh WINDOWS_BUILD_DIR
# with WINEPREFIX set. An existing prefix is reused; its fixtures and
# settings are laid anew each time.
set -eu

windows_build=$1
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEDEBUG=-all

# Wine's background processes must not hold the caller's output open, or
# a test runner waiting for it never ends: they get none of ours.
quiet() { "$@" </dev/null >/dev/null 2>&1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  quiet wineboot --init
  quiet wineserver -w
fi
# Keep one wineserver alive for the whole run: every test starts Wine many
# times, and a cold start costs seconds.
quiet wineserver -p || true  # 2: one is running already

# The tool as Windows XP sees it (major version 5), where Wine accepts the
# credential enumeration the tool then asks for. A copy of the tool under
# another name keeps Wine's default version.
quiet wine reg add 'HKCU\Software\Wine\AppDefaults\syscheck.exe' /v Version /d winxp /f

if [ -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  system_dir=$WINEPREFIX/drive_c/windows/syswow64
else
  system_dir=$WINEPREFIX/drive_c/windows/system32
fi
cp "$windows_build"/fixtures/*.dll "$system_dir"/
