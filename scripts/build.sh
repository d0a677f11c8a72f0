#!/usr/bin/env bash
# Configures and builds the tree in build/ (programs in build/bin, libraries in build/lib).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHELMSOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$root/build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
