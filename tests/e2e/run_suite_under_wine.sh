#!/bin/sh
# run_suite_under_wine.sh SUITE_EXE REPORT_XML: runs a GoogleTest program
# (the end-to-end suite, or the platform tests) under Wine in $WINEPREFIX
# and prints what it printed; the XML report goes to REPORT_XML, handed to
# the program as a Windows path. With WINEARCH set, fails unless the
# end-to-end suite found itself on that kind of Windows. The suite
# writes to a file, not to the caller's pipe: Wine's services that a run
# starts would inherit the pipe and keep the caller waiting after the
# suite has ended.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
report="Z:$(realpath -m "$2" | tr / '\\')"
wine "$1" --gtest_output=xml:"$report" </dev/null >"$log" 2>&1
status=$?
cat "$log"
case ${WINEARCH:-} in
  win32) expected="on 32-bit Windows" ;;
  win64) expected="on 64-bit Windows (WOW64)" ;;
  *) expected="" ;;
esac
if [ -n "$expected" ] && grep -q "^syscheck_e2e:" "$log" && ! grep -q "$expected" "$log"; then
  echo "run_suite_under_wine: WINEARCH=$WINEARCH, but the suite did not report running $expected" >&2
  exit 1
fi
exit $status
