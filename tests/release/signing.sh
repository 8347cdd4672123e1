#!/usr/bin/env bash
# signing.sh SOURCE_DIR WINDOWS_BUILD_DIR: signs a copy of syscheck.exe as
# scripts/release does, with a throwaway self-signed code-signing
# certificate, and checks that osslsigncode accepts the signature against
# that certificate, that the signed file answers as the unsigned one under
# Wine (in $WINEPREFIX), and that removing the signature gives back the
# unsigned bytes.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
source "$source_dir/scripts/lib/common.sh"
source "$source_dir/scripts/lib/release.sh"
fail() { echo "signing: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/syscheck-signing.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The password goes through a file only, as the release reads it.
head -c 24 /dev/urandom | base64 > password
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out certificate.pem -days 1 \
  -subj "/CN=syscheck throwaway test signer" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" 2>/dev/null
openssl pkcs12 -export -inkey key.pem -in certificate.pem -out key.pfx -passout file:password

# The release's own checks of these inputs, and what BUILDINFO says of them.
SYSCHECK_SIGN_PFX=$work/key.pfx SYSCHECK_SIGN_PASSWORD_FILE=$work/password check_signing_inputs ||
  fail "check_signing_inputs refuses a good key and password"
subject=$(SYSCHECK_SIGN_PFX=$work/key.pfx SYSCHECK_SIGN_PASSWORD_FILE=$work/password signer_subject)
[ "$subject" = "CN=syscheck throwaway test signer" ] || fail "signer_subject gives '$subject'"
fingerprint=$(SYSCHECK_SIGN_PFX=$work/key.pfx SYSCHECK_SIGN_PASSWORD_FILE=$work/password signer_fingerprint)
expected=$(openssl x509 -in certificate.pem -noout -fingerprint -sha256 | sed 's/^.*=//')
[ "$fingerprint" = "$expected" ] || fail "signer_fingerprint gives '$fingerprint', openssl '$expected'"

mkdir unsigned signed
cp "$build/syscheck.exe" unsigned/syscheck.exe
SYSCHECK_SIGN_PFX=$work/key.pfx SYSCHECK_SIGN_PASSWORD_FILE=$work/password \
  sign_executable unsigned/syscheck.exe signed/syscheck.exe
cmp -s unsigned/syscheck.exe signed/syscheck.exe && fail "signing changed nothing"

osslsigncode verify -CAfile certificate.pem -in signed/syscheck.exe > verify.log 2>&1 ||
  { cat verify.log >&2; fail "osslsigncode does not accept the signature"; }
grep -q "Signature verification: ok" verify.log || { cat verify.log >&2; fail "signature not verified"; }
# And a certificate that did not sign it is refused, or the check above
# would prove nothing.
openssl req -x509 -newkey rsa:2048 -nodes -keyout other-key.pem -out other.pem -days 1 \
  -subj "/CN=someone else" 2>/dev/null
if osslsigncode verify -CAfile other.pem -in signed/syscheck.exe >/dev/null 2>&1; then
  fail "the signature verifies against a certificate that did not make it"
fi

osslsigncode remove-signature -in signed/syscheck.exe -out stripped.exe >/dev/null
cmp unsigned/syscheck.exe stripped.exe || fail "removing the signature does not give back the unsigned file"

# The same answers, signed and unsigned.
answer() {  # answer EXE ARGS...: the full exit code of a silent run
  local exe=$1; shift
  wine_exit_report "$build/tools/runner.exe" "$(windows_path "$exe")" "$@" |
    sed -n 's/^exit=\(0x[0-9A-F]*\) output=0$/\1/p'
}
while read -r expected arguments; do
  # shellcheck disable=SC2086 # the arguments are words
  for exe in unsigned/syscheck.exe signed/syscheck.exe; do
    got=$(answer "$exe" $arguments)
    [ "$got" = "$expected" ] || fail "$exe $arguments: exit $got, expected $expected"
  done
done <<'TABLE'
0x00000000 DLL kernel32.dll (0.0.0.0,65535.65535.65535.65535)
0x80004005 DLL kernel32.dll (0.0.0.0,0.0.0.0)
0x00000001 KB0
0x80070057 KB
TABLE
echo "signed syscheck.exe: verified against its certificate, answers as unsigned, strips back to the unsigned bytes"
