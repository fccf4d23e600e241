#!/usr/bin/env bash
# Builds zlib and libzip for Windows x86-64 (MinGW-w64, static libraries) from Debian's own source
# packages, for ceptarn-mkdb.exe:
#   scripts/windows-libzip.sh PREFIX   installs include/ and lib/ (libz.a, libzip.a) into PREFIX
# About a minute on 2 cores, once per machine (scripts/windows.sh keeps PREFIX in its cache).
#
# The sources come through apt-get source. Where the machine's apt configuration has no deb-src
# entries, they are derived from its deb entries into a private apt folder under PREFIX: the
# system's apt configuration is not changed.
set -euo pipefail
prefix=$1
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix/src
rm -rf "$work" && mkdir -p "$work"

apt_options=()
if ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package: zlib'; then
  apt_dir=$prefix/apt
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # One-line entries: "deb [options] URI suite components" becomes "deb-src ...".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done > "$apt_dir/sources.list.d/deb-src.list"
  # deb822 entries: each stanza whose Types include deb, with Types: deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|\n|$)/ || /(^|\n)Types:[[:space:]]*deb([[:space:]]|\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done > "$apt_dir/sources.list.d/deb-src.sources"
  if [ ! -s "$apt_dir/sources.list.d/deb-src.list" ] && [ ! -s "$apt_dir/sources.list.d/deb-src.sources" ]; then
    echo "No deb entries in the apt configuration to take Debian's sources from" >&2
    exit 1
  fi
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  echo "Reading the source indexes of the configured archives into $apt_dir"
  apt-get "${apt_options[@]}" update -qq
fi
command -v dpkg-source >/dev/null || { echo "dpkg-source is missing (package dpkg-dev)" >&2; exit 1; }
# The source of the version this machine runs (a binary-only rebuild, +bN, has the same source);
# the newest the archives list where that package is not installed.
source_of() {
  local version
  version=$(dpkg-query -W -f='${Version}' "$2" 2>/dev/null | sed 's/+b[0-9]*$//') || true
  echo "$1${version:+=$version}"
}
(cd "$work" && apt-get "${apt_options[@]}" source -qq "$(source_of zlib zlib1g)" "$(source_of libzip libzip4)")

host=x86_64-w64-mingw32
zlib_src=$(find "$work" -maxdepth 1 -type d -name 'zlib-*' | head -1)
# zlib's own sources, compiled as one static library (Debian's source leaves out its win32 makefile).
mkdir -p "$prefix/include" "$prefix/lib" "$work/zlib-build"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
  trees uncompr zutil; do
  $host-gcc-posix -O2 -c "$zlib_src/$c.c" -o "$work/zlib-build/$c.o"
done
rm -f "$prefix/lib/libz.a"
$host-ar rcs "$prefix/lib/libz.a" "$work"/zlib-build/*.o
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"

libzip_src=$(find "$work" -maxdepth 1 -type d -name 'libzip-*' | head -1)
cmake -S "$libzip_src" -B "$work/libzip-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_RC_COMPILER=$host-windres \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
  -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -Wno-dev >/dev/null
cmake --build "$work/libzip-build" -j2 >/dev/null
cmake --install "$work/libzip-build" >/dev/null
# The licence texts go with the program that links them.
mkdir -p "$prefix/licences"
cp "$libzip_src/LICENSE" "$prefix/licences/libzip-LICENSE.txt"
sed -n '/Copyright (C)/,/^\*\//p' "$zlib_src/zlib.h" > "$prefix/licences/zlib-LICENSE.txt"
rm -rf "$work" "$prefix/apt"
echo "zlib and libzip for Windows in $prefix"
