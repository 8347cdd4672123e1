#!/bin/sh
# check_product.sh OBJDUMP SYSCHECK_EXE IMPORT_LIST
# Checks the shipped file: PE32, console subsystem of version 5.01 or
# lower (so that XP's loader accepts it), load-time imports that are all in
# the reviewed IMPORT_LIST, the manifest that asks for administrator rights,
# and a version resource of its own.
set -eu
objdump=$1
exe=$2
import_list=$3
fail() { echo "check_product: $*" >&2; exit 1; }

headers=$("$objdump" -p "$exe")
echo "$headers" | grep -q '^Magic[[:space:]]*010b' || fail "not PE32"
echo "$headers" | grep -q '^Subsystem[[:space:]]*00000003' || fail "not a console program"
major=$(echo "$headers" | sed -n 's/^MajorSubsystemVersion[[:space:]]*//p')
minor=$(echo "$headers" | sed -n 's/^MinorSubsystemVersion[[:space:]]*//p')
[ $((major * 100 + minor)) -le 501 ] || fail "subsystem version $major.$minor is above XP's 5.01"

# "library function" for each import, from objdump's import tables: a
# "DLL Name:" line, then a line per function (hint-table address, ordinal
# hint, name).
imports=$(echo "$headers" | awk '
  /^[[:space:]]*DLL Name: / { library = tolower($3); next }
  /^$/ { library = "" }
  library != "" && NF == 3 && $2 ~ /^[0-9]+$/ { print library, $3 }' | sort)
[ -n "$imports" ] || fail "no imports read: has objdump's format changed?"
reviewed=$(mktemp)
trap 'rm -f "$reviewed"' EXIT
grep -v '^#' "$import_list" | sort > "$reviewed"
unreviewed=$(printf '%s\n' "$imports" | comm -23 - "$reviewed")
[ -z "$unreviewed" ] || fail "imports not in $import_list:
$unreviewed"
libraries=$(printf '%s\n' "$imports" | cut -d' ' -f1 | sort -u | tr '\n' ' ')
[ "$libraries" = "kernel32.dll msvcrt.dll " ] || fail "load-time libraries are: $libraries"

LC_ALL=C grep -a -q '<requestedExecutionLevel level="requireAdministrator" uiAccess="false"/>' "$exe" \
  || fail "no manifest asking for administrator rights"
# The version resource's strings are UTF-16; without their NULs they read as text.
strings_found=$(tr -d '\000' < "$exe" | LC_ALL=C grep -a -o 'OriginalFilenamesyscheck.exe' || true)
[ -n "$strings_found" ] || fail "no version resource naming syscheck.exe"
echo "syscheck.exe: PE32 console $major.$minor, $(printf '%s\n' "$imports" | wc -l) reviewed imports from $libraries, manifest and version resource present"

