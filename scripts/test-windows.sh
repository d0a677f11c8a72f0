#!/usr/bin/env bash
# The Windows half: cross-builds build-windows/ (scripts/build-windows.sh) and
# runs its tests under Wine, first everything with LANG=zh_CN.UTF-8 (ANSI code
# page 936), then the platform and database programs with LANG=zh_TW.UTF-8
# (950). Tests that need PostgreSQL use the server named by HELMSOR_TEST_PG_*
# (scripts/test.sh starts one) through Wine's odbc32, which forwards to the
# host's unixODBC; without it they are skipped. Prints the tests that are not
# run on Windows, with their reasons, and stops the Wine server at the end.
# Extra arguments go to both ctest runs. A test that fails is run once more
# before it counts: now and then a program started under a loaded Wine dies
# before its first line (seen about once in a few hundred starts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${HELMSOR_WINDOWS_BUILD:-$root/build-windows}
"$root/scripts/build-windows.sh"
export WINEPREFIX=$out/wine
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

echo "Not run on Windows:"
sed 's/^/  /' "$out/windows-skipped.txt"
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
cd "$out"
LANG=zh_CN.UTF-8 ctest --output-on-failure --repeat until-pass:2 -j"$jobs" "$@"
LANG=zh_TW.UTF-8 ctest --output-on-failure --repeat until-pass:2 -j"$jobs" -L '^(platform|db)$' "$@"
