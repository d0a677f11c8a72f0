#!/usr/bin/env bash
# windows-sources.sh DEPS: builds what Windows lacks for the cross-build, from
# Debian's own sources, into DEPS/prefix (include/, lib/, lib/cmake/):
#   SQLite     from Debian's sqlite3 source package (the Linux build's version)
#   libxml2    from Debian's libxml2 source package (language-pack reading)
#   GoogleTest from /usr/src/googletest (Debian package googletest)
#   marisa     from Debian's marisa source package (OpenCC's dictionaries)
#   OpenCC     from Debian's opencc source package, the static library only
#              (the translation library; its dictionaries are the Linux
#              build's own, from Debian's libopencc-data)
#   minizip    from Debian's zlib source package (contrib/minizip), over
#              zlib from Debian's libz-mingw-w64-dev (the download library)
#   nlohmann-json, header-only, from Debian's nlohmann-json3-dev
# Source packages come through a deb-src list made from the machine's own
# configured archive, in DEPS/apt (the system's apt configuration is left as
# it is). Each piece is built once: a stamp in DEPS marks it done.
set -euo pipefail
deps=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$deps/prefix
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cc=x86_64-w64-mingw32-gcc-posix
mkdir -p "$prefix/include" "$prefix/lib" "$deps/src"

done_stamp() { [[ -f "$deps/.$1.done" ]]; }
mark_done() { touch "$deps/.$1.done"; }

# apt-get source with a deb-src list derived from the configured deb list.
apt_source() {
  local pkg=$1
  mkdir -p "$deps/apt/lists/partial"
  if [[ ! -f "$deps/apt/src.sources" ]]; then
    local list
    for list in /etc/apt/sources.list.d/*.sources; do
      [[ -f "$list" ]] && sed 's/^Types: deb$/Types: deb-src/' "$list"
      echo
    done >"$deps/apt/src.sources"
  fi
  local apt=(-o "Dir::Etc::sourceparts=$deps/apt" -o Dir::Etc::sourcelist=/dev/null
             -o "Dir::State::Lists=$deps/apt/lists" -o APT::Sandbox::User=root)
  if [[ ! -f "$deps/apt/.updated" ]]; then
    apt-get "${apt[@]}" update -qq
    touch "$deps/apt/.updated"
  fi
  (cd "$deps/src" && apt-get "${apt[@]}" source -qq "$pkg" >/dev/null)
}

if ! done_stamp sqlite; then
  [[ -n $(compgen -G "$deps/src/sqlite3-*/configure") ]] || apt_source sqlite3
  src=$(dirname "$(compgen -G "$deps/src/sqlite3-*/configure" | head -1)")
  mkdir -p "$deps/build-sqlite"
  (cd "$deps/build-sqlite" && "$src/configure" >/dev/null && make -s sqlite3.c >/dev/null)
  "$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -c "$deps/build-sqlite/sqlite3.c" \
        -o "$deps/build-sqlite/sqlite3.o"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$deps/build-sqlite/sqlite3.o"
  cp "$deps/build-sqlite/sqlite3.h" "$deps/build-sqlite/sqlite3ext.h" "$prefix/include/"
  mark_done sqlite
fi

if ! done_stamp libxml2; then
  [[ -n $(compgen -G "$deps/src/libxml2-*/CMakeLists.txt") ]] || apt_source libxml2
  src=$(dirname "$(compgen -G "$deps/src/libxml2-*/CMakeLists.txt" | head -1)")
  cmake -S "$src" -B "$deps/build-libxml2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-DLIBXML_STATIC -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
        -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_MODULES=OFF \
        -DLIBXML2_WITH_THREADS=ON >/dev/null
  cmake --build "$deps/build-libxml2" -j"$jobs" >/dev/null
  cmake --install "$deps/build-libxml2" >/dev/null
  mark_done libxml2
fi

if ! done_stamp googletest; then
  cmake -S /usr/src/googletest -B "$deps/build-googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/build-googletest" -j"$jobs" >/dev/null
  cmake --install "$deps/build-googletest" >/dev/null
  mark_done googletest
fi

if ! done_stamp json; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  mark_done json
fi

if ! done_stamp marisa; then
  [[ -d $(compgen -G "$deps/src/marisa-*/lib" | head -1) ]] || apt_source marisa
  src=$(dirname "$(compgen -G "$deps/src/marisa-*/lib" | head -1)")
  mkdir -p "$deps/build-marisa"
  for f in $(cd "$src" && find lib -name '*.cc'); do
    o=$deps/build-marisa/$(echo "$f" | tr / _).o
    x86_64-w64-mingw32-g++-posix -O2 -I "$src/include" -I "$src/lib" -c "$src/$f" -o "$o" &
  done
  wait
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libmarisa.a" "$deps"/build-marisa/*.o
  cp -r "$src/include/marisa" "$src/include/marisa.h" "$prefix/include/"
  mark_done marisa
fi

if ! done_stamp opencc; then
  [[ -n $(compgen -G "$deps/src/opencc-*/CMakeLists.txt") ]] || apt_source opencc
  src=$(dirname "$(compgen -G "$deps/src/opencc-*/CMakeLists.txt" | head -1)")
  # rapidjson and tclap are header-only: a private copy, since adding
  # /usr/include would mix glibc's headers into mingw's.
  mkdir -p "$deps/build-opencc-include"
  cp -r /usr/include/rapidjson /usr/include/tclap "$deps/build-opencc-include/"
  cmake -S "$src" -B "$deps/build-opencc" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_CROSSCOMPILING_EMULATOR= -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DUSE_SYSTEM_MARISA=ON -DUSE_SYSTEM_RAPIDJSON=ON -DUSE_SYSTEM_TCLAP=ON \
        -DLIBMARISA="$prefix/lib/libmarisa.a" \
        -DCMAKE_CXX_FLAGS="-I$prefix/include -I$deps/build-opencc-include" >/dev/null
  cmake --build "$deps/build-opencc" -j"$jobs" --target libopencc >/dev/null
  cp "$deps/build-opencc/src/libopencc.a" "$prefix/lib/"
  mkdir -p "$prefix/include/opencc"
  cp "$src"/src/*.hpp "$src/src/opencc.h" "$deps"/build-opencc/src/*.h "$prefix/include/opencc/"
  mark_done opencc
fi

if ! done_stamp minizip; then
  [[ -n $(compgen -G "$deps/src/zlib-*/contrib/minizip/unzip.c") ]] || apt_source zlib
  src=$(dirname "$(compgen -G "$deps/src/zlib-*/contrib/minizip/unzip.c" | head -1)")
  mkdir -p "$deps/build-minizip" "$prefix/include/minizip"
  for f in ioapi iowin32 unzip zip mztools; do
    "$cc" -O2 -c "$src/$f.c" -o "$deps/build-minizip/$f.o"
    cp "$src/$f.h" "$prefix/include/minizip/"
  done
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" "$deps"/build-minizip/*.o
  mark_done minizip
fi
