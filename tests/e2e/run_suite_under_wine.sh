#!/bin/sh
# run_suite_under_wine.sh SUITE_EXE REPORT_XML: runs the end-to-end suite
# under Wine in $WINEPREFIX and prints what it printed. The suite writes to
# a file, not to the caller's pipe: Wine's services that a run starts would
# inherit the pipe and keep the caller waiting after the suite has ended.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
wine "$1" --gtest_output=xml:"$2" </dev/null >"$log" 2>&1
status=$?
cat "$log"
exit $status
