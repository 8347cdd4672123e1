#!/usr/bin/env bash
# readme_quotes.sh SOURCE_DIR: every example that the README or a page of
# docs/ quotes, after a line "<!-- quoted from examples/... -->", stands
# there exactly as in its file, and every file under examples/ is quoted.
set -euo pipefail
cd "$1"
fail() { echo "readme_quotes: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes each quoted block to $work/<n> and its file's name to $work/<n>.name.
awk -v out="$work" '
  /^<!-- quoted from .* -->$/ { name = $4; next }
  name != "" && /^```/ && !inside { inside = 1; n++; print name > (out "/" n ".name"); printf "" > (out "/" n); next }
  inside && /^```$/ { inside = 0; name = ""; next }
  inside { print >> (out "/" n) }
' README.md docs/*.md

quoted=()
for name_file in "$work"/*.name; do
  [ -e "$name_file" ] || fail "neither the README nor docs/ quotes an example"
  file=$(cat "$name_file")
  [ -f "$file" ] || fail "the documentation quotes $file, which does not exist"
  # Batch files are stored with CRLF line endings; the README's quote has LF.
  diff -u <(tr -d '\r' <"$file") "${name_file%.name}" >&2 || fail "the documentation's quote of $file differs from the file"
  quoted+=("$file")
done
while read -r file; do
  printf '%s\n' "${quoted[@]}" | grep -qxF "$file" || fail "$file is quoted neither in the README nor in docs/"
done < <(git ls-files examples)
echo "the README and docs/ quote ${#quoted[@]} examples exactly"
