#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# As root it uses apt-get; otherwise it prints what is missing and how to
# install it, and fails.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  unixodbc-dev odbc-postgresql postgresql
  libopencc-dev
  libxml2-dev
  libcurl4-openssl-dev libarchive-dev libssl-dev python3
  help2man man-db dpkg-dev
  time
  jq
)

# shellcheck source=install-packages.sh
source "$(dirname "$0")/install-packages.sh"
install_packages "${packages[@]}"
