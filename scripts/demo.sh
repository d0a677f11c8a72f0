#!/usr/bin/env bash
# Builds the tree and runs the embedded demo: a complete installation on
# SQLite in a temporary folder (or --dir DIR), one voucher cancellation
# through the real library.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
exec "$root/build/bin/btsvr" demo "$@"
