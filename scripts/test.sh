#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need PostgreSQL get a
# throwaway server on 127.0.0.1, stopped and removed at the end even when
# tests fail. The tree is built and tested twice: with Ninja in build/ and
# with Unix Makefiles in build-make/ (built twice there: a second build must
# find nothing to do and fail nowhere), so no rule depends on one generator.
# Then the parsers' fuzz targets run briefly (scripts/fuzz.sh), and the
# Windows half (scripts/test-windows.sh: the mingw-w64 cross-build and its
# tests under Wine, against the same PostgreSQL server) unless
# HELMSOR_TEST_WINDOWS is 0.
#
#   scripts/test.sh [CTEST ARGS...]    # HELMSOR_TEST_MAKE=0 skips build-make/,
#                                      # HELMSOR_TEST_WINDOWS=0 the Windows half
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
# The run uses a copy of the ODBC settings with the driver logs off.
if odbc_dir=$("$root/scripts/odbc-logs-off.sh" "$run_tmp/odbc"); then
  export ODBCSYSINI=$odbc_dir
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

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cd "$root/build"
ctest --output-on-failure -j"$jobs" "$@"

if [[ "${HELMSOR_TEST_MAKE:-1}" != 0 ]]; then
  echo "== the same tree with Unix Makefiles (build-make/)"
  cmake -S "$root" -B "$root/build-make" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELMSOR_WARNINGS_AS_ERRORS=ON >/dev/null
  for pass in first second; do
    cmake --build "$root/build-make" -j"$jobs" >"$root/build-make/build.log" 2>&1 ||
      { tail -40 "$root/build-make/build.log"; echo "build-make: the $pass build failed" >&2; exit 1; }
  done
  cd "$root/build-make"
  ctest --output-on-failure -j"$jobs" "$@"
fi

# Every parser the outside world feeds, fuzzed briefly (clang's libFuzzer).
"$root/scripts/fuzz.sh"

# The Windows half, after the Linux half has passed.
if [[ "${HELMSOR_TEST_WINDOWS:-1}" != 0 ]]; then
  "$root/scripts/test-windows.sh"
fi
