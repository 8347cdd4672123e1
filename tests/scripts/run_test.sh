#!/usr/bin/env bash
# run_test.sh SOURCE_DIR: scripts/run, in $WINEPREFIX, exits as the README
# says: 0 for yes, 1 for any other answer of the tool, 2 when the run could
# not be made (here an argument longer than a Windows command line may
# be); and a run with nothing to rebuild prints its one report line only.
set -uo pipefail
cd "$1"
fail() { echo "run_test: $*" >&2; exit 1; }
long_argument=$(head -c 40000 /dev/zero | tr '\0' x)
rows=(
  "0|KB1234567"
  "1|KB0"
  "1|DLL kernel32.dll (0.0.0.0,0.0.0.0)"
  "1|KB"
  "2|KB1 $long_argument"
)
for row in "${rows[@]}"; do
  IFS='|' read -r expected arguments <<<"$row"
  # shellcheck disable=SC2086 # the arguments are words
  scripts/run $arguments >"${TMPDIR:-/tmp}/run_test.out" 2>"${TMPDIR:-/tmp}/run_test.err"
  status=$?
  shown=${arguments:0:40}
  [ "$status" = "$expected" ] || { cat "${TMPDIR:-/tmp}/run_test.err" >&2; fail "[$shown]: exit $status, expected $expected"; }
  [ ! -s "${TMPDIR:-/tmp}/run_test.out" ] || fail "[$shown]: printed on stdout"
  if [ "$expected" != 2 ]; then
    [ "$(wc -l <"${TMPDIR:-/tmp}/run_test.err")" = 1 ] && grep -q '^exit status 0x' "${TMPDIR:-/tmp}/run_test.err" ||
      { cat "${TMPDIR:-/tmp}/run_test.err" >&2; fail "[$shown]: more on stderr than the report line"; }
  fi
  echo "scripts/run [$shown]: exit $status: $(head -n 1 "${TMPDIR:-/tmp}/run_test.err")"
done
