#!/usr/bin/env bash
# run_suite_under_wine.sh SUITE_EXE REPORT_XML: runs a GoogleTest program
# (the end-to-end suite, or the platform tests) under Wine in $WINEPREFIX
# and prints what it printed; the XML report goes to REPORT_XML, handed to
# the program as a Windows path. It passes only when the program exits 0,
# wrote its whole report with tests in it and none failed, and printed
# GoogleTest's closing line. With WINEARCH set, fails unless the
# end-to-end suite found itself on that kind of Windows. The suite
# writes to a file, not to the caller's pipe: Wine's services that a run
# starts would inherit the pipe and keep the caller waiting after the
# suite has ended.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
report="Z:$(realpath -m "$2" | tr / '\\')"
rm -f "$2"
wine "$1" --gtest_output=xml:"$report" </dev/null >"$log" 2>&1
status=$?
cat "$log"
# A program that crashed, under load or at its exit, can still leave Wine
# with status 0: it passed only if it also wrote its whole report, with
# tests in it and none failed, and printed GoogleTest's closing line.
[ "$status" = 0 ] || exit "$status"
summary=$(grep -m 1 -o '<testsuites tests="[0-9]*" failures="[0-9]*" disabled="[0-9]*" errors="[0-9]*"' "$2" 2>/dev/null || true)
if [[ ! $summary =~ tests=\"([0-9]+)\"\ failures=\"0\"\ disabled=\"[0-9]+\"\ errors=\"0\" ]] ||
   [ "${BASH_REMATCH[1]}" = 0 ] || ! tail -n 40 "$2" | grep -q '</testsuites>'; then
  echo "run_suite_under_wine: $1 exited 0 but its report $2 is missing, incomplete, empty or shows failures: '$summary'" >&2
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$log" || grep -Eq 'Unhandled (exception|page fault)|wine: .*crash' "$log"; then
  echo "run_suite_under_wine: $1 exited 0 but did not end as a passing GoogleTest program (or Wine reports a crash)" >&2
  exit 1
fi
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
