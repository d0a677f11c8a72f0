#!/usr/bin/env bash
# Installs the Debian packages the Windows cross-build and its tests under Wine
# need, when missing: the mingw-w64 compiler (POSIX threads), Wine (64-bit),
# and what building Debian's source packages takes (dpkg-source, tclsh for
# SQLite's amalgamation), and the zh_CN.UTF-8 and zh_TW.UTF-8 locales (Wine
# takes the ANSI code page, 936 or 950, from LANG only when the locale exists).
# As root it uses apt-get and locale-gen; otherwise it prints what is missing
# and fails.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  cmake ninja-build dpkg-dev tcl make
  googletest nlohmann-json3-dev locales
  rapidjson-dev libtclap-dev libopencc-data libz-mingw-w64-dev python3
)
chinese_locales=(zh_CN.UTF-8 zh_TW.UTF-8)

locales_missing() {
  local l
  for l in "${chinese_locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || return 0
  done
  return 1
}

make_locales() {
  local l
  for l in "${chinese_locales[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" >>/etc/locale.gen
  done
  locale-gen >/dev/null
}

# shellcheck source=install-packages.sh
source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
if locales_missing; then
  [[ $(id -u) -eq 0 ]] || { echo "missing locales: ${chinese_locales[*]} (add them to /etc/locale.gen, run locale-gen)" >&2; exit 1; }
  make_locales
fi
