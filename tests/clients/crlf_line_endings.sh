#!/bin/sh
# crlf_line_endings.sh FILE...: fails, naming the file and the first such
# line, when a batch file has a line that does not end in CRLF (a bare LF,
# or no line ending at all after its last line). cmd reads a file with bare
# LFs wrongly: labels and goto misfire. Wine's cmd reads both the same, so
# no run under Wine can show it.
set -eu
[ $# -gt 0 ] || { echo "crlf_line_endings: no file given" >&2; exit 1; }
for file in "$@"; do
  [ -s "$file" ] || { echo "crlf_line_endings: $file is empty or missing" >&2; exit 1; }
  bad=$(LC_ALL=C awk '!/\r$/ { print NR; exit }' "$file")
  [ -z "$bad" ] || { echo "crlf_line_endings: $file: line $bad does not end in CRLF" >&2; exit 1; }
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    { echo "crlf_line_endings: $file: the last line does not end in CRLF" >&2; exit 1; }
done
echo "crlf_line_endings: $# file(s), every line ends in CRLF"
