#!/usr/bin/env bash
# Builds the tree and runs the embedded demo: a complete installation on
# SQLite in a temporary folder (or --dir DIR), one voucher cancellation
# through the real library. Says what it does while it builds; the build's
# own output is kept in build/demo-build.log and shown when the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build"
log="$root/build/demo-build.log"
echo "demo: checking the Debian packages and building btsvr and VCHX12S.so in $root/build" >&2
echo "demo: (the first build takes a few minutes; its output goes to $log)" >&2
if ! "$root/scripts/build.sh" >"$log" 2>&1; then
  echo "demo: the build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
echo "demo: built; running build/bin/btsvr demo $*" >&2
exec "$root/build/bin/btsvr" demo "$@"
