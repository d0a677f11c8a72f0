#!/usr/bin/env bash
# Builds everything and runs every test. Tests that need PostgreSQL get a
# throwaway server on 127.0.0.1, stopped and removed at the end even when
# tests fail. Then the parsers' fuzz targets run briefly (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
# No circle between folders, no platform room including a higher one.
python3 "$root/scripts/include-graph.py" >/dev/null

if [[ -x "$root/scripts/pg-test-server.sh" ]]; then
  pg_env=$(mktemp)
  trap '"$root/scripts/pg-test-server.sh" stop "$pg_env" >/dev/null 2>&1 || true; rm -f "$pg_env"' EXIT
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
