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
  pid=$(cat "$prefix/.wineserver.pid" 2>/dev/null || true)
  if [[ -z "$pid" ]] || ! kill -0 "$pid" 2>/dev/null; then
    wineserver -f -p </dev/null >/dev/null 2>&1 9>&- &
    echo $! >"$prefix/.wineserver.pid"
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix/.lock"
exec wine "$@"
