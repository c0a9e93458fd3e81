#!/bin/sh
# PCRE2 for the Windows build: Debian has no MinGW package of it, so its Debian source package
# is fetched through a source list of our own
# and cross-built once into DIR/install. Usage: pcre2_windows.sh DIR TOOLCHAIN_FILE
set -eu
dir="$1" toolchain="$2"
[ -f "$dir/install/lib/libpcre2-8.a" ] && exit 0
mkdir -p "$dir/apt/lists/partial" "$dir/src"
cat > "$dir/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
LIST
apt_private="-o Dir::Etc::SourceList=$dir/apt/sources.list -o Dir::Etc::SourceParts=/dev/null \
  -o Dir::State::Lists=$dir/apt/lists -o Dir::Cache=$dir/apt/cache"
# shellcheck disable=SC2086
apt-get $apt_private update -qq
(cd "$dir/src" && apt-get $apt_private source --download-only pcre2 -qq)
tarball=$(ls "$dir"/src/pcre2_*.orig.tar.* | head -1)
rm -rf "$dir/src/pcre2"
mkdir -p "$dir/src/pcre2"
tar -xf "$tarball" -C "$dir/src/pcre2" --strip-components=1
cmake -S "$dir/src/pcre2" -B "$dir/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/install" -DBUILD_SHARED_LIBS=OFF \
  -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
  -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF > "$dir/build.log" 2>&1
cmake --build "$dir/build" -j"$(nproc)" >> "$dir/build.log" 2>&1
cmake --install "$dir/build" >> "$dir/build.log" 2>&1
