# Shared by scripts/release and its tests: signing and packing a release.

# sign_executable IN OUT: signs IN into OUT with Authenticode (SHA-256),
# with the PKCS#12 key $SYSCHECK_SIGN_PFX, whose password is read from the
# file $SYSCHECK_SIGN_PASSWORD_FILE (never from the command line or the
# environment), and an RFC 3161 timestamp from $SYSCHECK_SIGN_TIMESTAMP_URL
# when that is set.
sign_executable() {
  local timestamp=()
  [ -n "${SYSCHECK_SIGN_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$SYSCHECK_SIGN_TIMESTAMP_URL")
  osslsigncode sign -pkcs12 "$SYSCHECK_SIGN_PFX" -readpass "$SYSCHECK_SIGN_PASSWORD_FILE" \
    -h sha256 -n syscheck "${timestamp[@]}" -in "$1" -out "$2" >/dev/null
}

# reproducible_zip ZIP DIR EPOCH: packs the folder DIR (given relative to
# the current directory) into ZIP, with every entry dated EPOCH (seconds
# since 1970, UTC), in sorted order, without extra fields or directory
# entries, and with fixed permissions, so that the same files always give
# the same bytes.
reproducible_zip() {
  local zip_file=$1 dir=$2 epoch=$3
  find "$dir" -type f -exec chmod 0644 {} + -exec touch -d "@$epoch" {} +
  rm -f "$zip_file"
  find "$dir" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q "$zip_file" -@
}
