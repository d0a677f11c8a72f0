#!/usr/bin/env bash
# The installation checks run by CTest (tests/packaging/CMakeLists.txt):
#
#   packaging-test.sh install|manpage|deb BUILD_DIR CONFIG VERSION
#
# install: "cmake --install" into a temporary prefix, moved elsewhere, runs the
#          demo with nothing from the build or source tree;
# manpage: the installed btsvr(1) renders without warnings and names every
#          command "btsvr --help" lists;
# deb:     "cpack -G DEB" makes helmsor-batch_VERSION_<arch>.deb declaring its
#          libraries; extracted with dpkg-deb -x it reports VERSION and runs
#          the demo.
# Exit 77 (skipped) when a tool a check needs is missing.
set -euo pipefail
check=$1 build=$2 config=$3 version=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files of an installation below PREFIX, and the libraries' run paths.
check_layout() {
  local prefix=$1 f
  for f in bin/btsvr share/helmsor/MultiLanguage/CHT/TdmBatch.Lng share/helmsor/schema \
           share/man/man1/btsvr.1 lib/helmsor/{VCHX12S,TolvanS,BrokmaS,VardekS,QVDownLoad,Dodaradadi}.so; do
    [[ -e "$prefix/$f" ]] || fail "$prefix/$f is not installed"
  done
  for f in "$prefix"/lib/helmsor/*.so; do
    [[ "$(readelf -d "$f" | grep -E 'R(UN)?PATH' || true)" == *'[$ORIGIN]'* ]] ||
      fail "$f: run path is not its own folder: $(readelf -d "$f" | grep -E 'R(UN)?PATH')"
  done
  [[ "$(readelf -d "$prefix/bin/btsvr")" != *PATH* ]] || fail "btsvr carries a run path"
}

# The demo, with the CHT packs and the translation library, from PREFIX alone:
# a clean environment, the job library and the translator found below PREFIX.
run_demo() {
  local prefix=$1 out
  out=$(env -i PATH=/usr/bin:/bin TMPDIR="$tmp" "$prefix/bin/btsvr" demo --dir "$tmp/demo" --lang CHT 2>&1) ||
    fail "btsvr demo from $prefix failed: $out"
  [[ "$out" == *"with $prefix/lib/helmsor/VCHX12S.so"* ]] || fail "the demo did not use $prefix's job library: $out"
  [[ "$out" == *"Translation library: $prefix/lib/helmsor/Dodaradadi.so"* ]] || fail "no translator from $prefix: $out"
  [[ "$out" != *"$build"* ]] || fail "the demo reached into the build tree: $out"
  [[ -f "$tmp/demo/MultiLanguage/CHT/TdmBatch.Lng" ]] || fail "the CHT packs were not installed from $prefix"
  echo "$out"
}

case $check in
  install)
    cmake --install "$build" --config "$config" --prefix "$tmp/staged/usr" >/dev/null
    # Nothing may depend on where it was installed first.
    mv "$tmp/staged" "$tmp/moved"
    check_layout "$tmp/moved/usr"
    run_demo "$tmp/moved/usr"
    ;;
  manpage)
    command -v man >/dev/null || exit 77
    cmake --install "$build" --config "$config" --prefix "$tmp/usr" >/dev/null
    page=$tmp/usr/share/man/man1/btsvr.1
    [[ -f "$page" ]] || { echo "no man page (help2man missing when configured)"; exit 77; }
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "man --warnings: $warnings"
    text=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
    [[ "$text" == *"btsvr $version"* ]] || fail "the page does not carry version $version"
    help=$("$tmp/usr/bin/btsvr" --help)
    commands=$(grep -oE '^  btsvr [a-z-]+' <<<"$help" | sort -u)
    [[ -n "$commands" ]] || fail "btsvr --help lists no command"
    while read -r cmd; do
      [[ "$text" == *"$cmd"* ]] || fail "the page lacks \"$cmd\" of btsvr --help"
    done <<<"$commands"
    ;;
  deb)
    command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null || exit 77
    (cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -C "$config" -B "$tmp/pkg" >/dev/null)
    deb=$tmp/pkg/helmsor-batch_${version}_$(dpkg --print-architecture).deb
    [[ -f "$deb" ]] || fail "cpack made $(ls "$tmp/pkg"), not $(basename "$deb")"
    [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
    info=$(dpkg-deb -I "$deb")
    depends=$(grep "^ Depends: " <<<"$info") || fail "dpkg-deb -I lists no dependencies: $info"
    for lib in libsqlite3 libodbc libxml2 libopencc libcurl libarchive libssl; do
      [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
    done
    dpkg-deb -x "$deb" "$tmp/root"
    check_layout "$tmp/root/usr"
    # Stripped as packaged, no program or library names the trees it came from.
    source=$(cd "$(dirname "$0")/../.." && pwd)
    for tree in "$build" "$source"; do
      ! grep -rlF "$tree" "$tmp/root/usr/bin" "$tmp/root/usr/lib" || fail "the files above name $tree"
    done
    got=$("$tmp/root/usr/bin/btsvr" --version)
    [[ "$got" == "btsvr $version" ]] || fail "btsvr --version says \"$got\", the package $version"
    run_demo "$tmp/root/usr"
    ;;
  *) fail "unknown check $check" ;;
esac
