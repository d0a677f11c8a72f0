#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program under Wine in
# the Wine prefix PREFIX (created on first use), keeping one wineserver for
# the prefix running so each start is quick. The server and Wine's helper
# processes are started with their output on /dev/null: started from inside a
# build or a test run they would otherwise hold its output pipe open for ever.
# Stop them with: WINEPREFIX=PREFIX wineserver -k
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$prefix"
(
  flock 9
  # Without -f the server detaches only once it listens, so the wine below
  # finds it. (Started in the background and raced by a first wine, Wine
  # would start a server of its own that ends 3 seconds after its last
  # client: a program started at that moment dies before its first line.)
  # It answers 2 when this prefix's server is already running.
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix/.lock"
exec wine "$@"
