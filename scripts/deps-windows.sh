#!/usr/bin/env bash
# Installs the Debian packages the Windows cross-build and its tests under Wine
# need, when missing: the mingw-w64 compiler (POSIX threads), Wine (64-bit),
# and what building Debian's source packages takes (dpkg-source, tclsh for
# SQLite's amalgamation). As root it uses apt-get; otherwise it prints what is
# missing and fails.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  cmake ninja-build dpkg-dev tcl make
  googletest nlohmann-json3-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
