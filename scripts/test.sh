#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need PostgreSQL get a
# throwaway server on 127.0.0.1, stopped and removed at the end even when
# tests fail. Then the parsers' fuzz targets run briefly (scripts/fuzz.sh),
# and the Windows half (scripts/test-windows.sh: the mingw-w64 cross-build
# and its tests under Wine, against the same PostgreSQL server) when
# HELMSOR_TEST_WINDOWS is 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
# No circle between folders, no platform room including a higher one.
python3 "$root/scripts/include-graph.py" >/dev/null

# Everything the run puts in a temporary folder (the tests' folders, the
# PostgreSQL server's, the fuzzers') goes below one folder of its own,
# removed at the end; the server's own user must be able to pass through it.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/helmsor-test-run.XXXXXX")
chmod 0711 "$run_tmp"
export TMPDIR=$run_tmp
cleanup() {
  [[ -n "${pg_env:-}" ]] && { "$root/scripts/pg-test-server.sh" stop "$pg_env" >/dev/null 2>&1 || true; }
  rm -rf "$run_tmp"
}
trap cleanup EXIT
# Debian's odbcinst.ini switches the PostgreSQL driver's communication log on
# (CommLog=1): it then writes /tmp/psqlodbc_*.log for every process, whatever
# the connection string says. The run uses a copy with the driver logs off.
if [[ -f /etc/odbcinst.ini ]]; then
  mkdir "$run_tmp/odbc"
  sed 's/^\(CommLog\|Debug\)=.*/\1=0/' /etc/odbcinst.ini >"$run_tmp/odbc/odbcinst.ini"
  [[ -f /etc/odbc.ini ]] && cp /etc/odbc.ini "$run_tmp/odbc/"
  export ODBCSYSINI=$run_tmp/odbc
fi

if [[ -x "$root/scripts/pg-test-server.sh" ]]; then
  pg_env=$(mktemp)
  if "$root/scripts/pg-test-server.sh" start "$pg_env" >/dev/null; then
    # shellcheck disable=SC1090
    source "$pg_env"
  else
    echo "PostgreSQL test server did not start; its tests will be skipped" >&2
  fi
fi

cd "$root/build"
ctest --output-on-failure -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" "$@"

# Every parser the outside world feeds, fuzzed briefly (clang's libFuzzer).
"$root/scripts/fuzz.sh"

# The Windows half, after the Linux half has passed.
if [[ "${HELMSOR_TEST_WINDOWS:-0}" == 1 ]]; then
  "$root/scripts/test-windows.sh"
fi
