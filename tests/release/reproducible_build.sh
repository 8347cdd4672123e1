#!/usr/bin/env bash
# reproducible_build.sh SOURCE_DIR: builds syscheck.exe twice with the
# windows-x86 preset, from the sources and from a copy of them elsewhere,
# into build trees at two different paths, and checks that the two files
# are byte for byte the same and hold no path of the build machine. Then
# checks that the release's zip is the same for the same files whatever
# their dates and permissions on disk.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
source "$source_dir/scripts/lib/release.sh"
fail() { echo "reproducible_build: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/syscheck-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
copy=$work/elsewhere/a-copy-of-the-sources
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -

build() {  # build SOURCE BUILD_DIR
  (cd "$1" && cmake --preset windows-x86 -B "$2" -DSYSCHECK_BUILD_TESTS=OFF \
     -DSYSCHECK_BUILD_BENCH=OFF >/dev/null && cmake --build "$2" --target syscheck >/dev/null)
}
first=$work/one
second=$work/two/a/longer/build/path
build "$source_dir" "$first"
build "$copy" "$second"

cmp "$first/syscheck.exe" "$second/syscheck.exe" || fail "the two builds differ"
for path in "$source_dir" "$copy" "$first" "$second" "$work"; do
  if LC_ALL=C grep -a -q -F "$path" "$first/syscheck.exe" ||
     strings -el "$first/syscheck.exe" | grep -q -F "$path"; then
    fail "syscheck.exe holds the build machine's path $path"
  fi
done
echo "syscheck.exe: the same $(stat -c %s "$first/syscheck.exe") bytes from both builds, no build path in it"

# The zip: the same files, dated and permitted differently, in two places.
for place in "$work/zip-one" "$work/zip-two"; do
  mkdir -p "$place/syscheck-0.0.0/sub"
  printf 'one\n' > "$place/syscheck-0.0.0/b.txt"
  printf 'two\n' > "$place/syscheck-0.0.0/a.txt"
  printf 'three\n' > "$place/syscheck-0.0.0/sub/c.txt"
done
touch -d '2001-02-03 04:05:06' "$work/zip-two/syscheck-0.0.0/a.txt"
chmod 0600 "$work/zip-two/syscheck-0.0.0/b.txt"
(cd "$work/zip-one" && reproducible_zip release.zip syscheck-0.0.0 1700000000)
(cd "$work/zip-two" && reproducible_zip release.zip syscheck-0.0.0 1700000000)
cmp "$work/zip-one/release.zip" "$work/zip-two/release.zip" || fail "the zips differ"
echo "release zip: the same bytes for the same files"
