#!/usr/bin/env bash
# Cross-builds the Windows half into build-windows/ (programs and DLLs in
# build-windows/bin) with Debian's mingw-w64: installs the compiler and Wine
# (scripts/deps-windows.sh), builds the dependencies from Debian's sources
# once into build-windows/deps (scripts/windows-sources.sh), then configures
# with cmake/mingw-w64.cmake and builds. The Linux build/ is not touched.
# HELMSOR_WINDOWS_BUILD names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${HELMSOR_WINDOWS_BUILD:-$root/build-windows}
"$root/scripts/deps-windows.sh"
"$root/scripts/windows-sources.sh" "$out/deps"
if [[ ! -f "$out/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"
