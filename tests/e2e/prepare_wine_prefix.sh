#!/bin/sh
# Lays out the Wine prefix that the end-to-end suite runs in, with
# WINEPREFIX set: an existing prefix is reused. The suite sets up the rest
# (its fixtures, Wine's settings for the tool) itself.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEDEBUG=-all

# Wine's background processes must not hold the caller's output open, or
# a test runner waiting for it never ends: they get none of ours.
quiet() { "$@" </dev/null >/dev/null 2>&1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  quiet wineboot --init
  quiet wineserver -w
fi
# Keep one wineserver alive for the whole run: a cold start costs seconds.
quiet wineserver -p || true  # 2: one is running already
