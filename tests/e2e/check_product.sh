#!/bin/sh
# check_product.sh OBJDUMP SYSCHECK_EXE
# Checks the shipped file: PE32, console subsystem, load-time imports of
# kernel32.dll and msvcrt.dll only, the manifest that asks for
# administrator rights, and a version resource of its own.
set -eu
objdump=$1
exe=$2
fail() { echo "check_product: $*" >&2; exit 1; }

headers=$("$objdump" -p "$exe")
echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not PE32"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000003' || fail "not a console program"

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$imports" = "kernel32.dll msvcrt.dll " ] || fail "load-time imports are: $imports"

LC_ALL=C grep -a -q '<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>' "$exe" \
  || fail "no manifest asking for administrator rights"
# The version resource's strings are UTF-16; without their NULs they read as text.
strings_found=$(tr -d '\000' < "$exe" | LC_ALL=C grep -a -o 'OriginalFilenamesyscheck.exe' || true)
[ -n "$strings_found" ] || fail "no version resource naming syscheck.exe"
echo "syscheck.exe: PE32 console, imports: $imports, manifest and version resource present"
