#!/usr/bin/env bash
# The voucher-cancellation benchmark: builds what it needs and prints the table.
#
#   bench/run.sh [--quick] [--pg] [vchx_bench options]
#
# --quick   1,000 and 10,000 vouchers, three runs each (a few minutes)
# --pg      also PostgreSQL through ODBC at 10,000 vouchers, on a throwaway
#           server started with scripts/pg-test-server.sh
# --sizes 10000,100000,1000000 --regimes cpu --modes void
#           the CPU-bound targets at every size they name, a million
#           vouchers included (about half an hour; durable runs above
#           100,000 vouchers only when --regimes names durable)
# The build tree is build/ (BUILD_DIR overrides it). Exit status 0 when every
# target is met, 2 when one is missed, 1 when a run failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target vchx_benchmark -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null

pg=no
for a in "$@"; do [[ "$a" == "--pg" ]] && pg=yes; done
if [[ $pg == yes ]]; then
  envfile=$(mktemp "${TMPDIR:-/tmp}/vchx-pg.XXXXXX")
  odbc_dir=$(mktemp -d "${TMPDIR:-/tmp}/vchx-odbc.XXXXXX")
  trap '"$root/scripts/pg-test-server.sh" stop "$envfile" || true; rm -rf "$envfile" "$odbc_dir"' EXIT
  # The driver's logs off, as in the tests: no file a connection in /tmp.
  if "$root/scripts/odbc-logs-off.sh" "$odbc_dir" >/dev/null; then
    export ODBCSYSINI=$odbc_dir
  fi
  # synchronous_commit and fsync on: a commit waits for the disk, as in production.
  HELMSOR_PG_DURABLE=1 "$root/scripts/pg-test-server.sh" start "$envfile" >/dev/null
  # shellcheck disable=SC1090
  source "$envfile"
fi
status=0
"$build/bin/vchx_bench" --build "$build" "$@" || status=$?
exit $status
