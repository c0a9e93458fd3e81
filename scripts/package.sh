#!/bin/sh
# Makes the release zip from the Release builds: the plug-in folder with the stripped Linux and
# Windows plug-ins (the Linux one's debug information kept beside the zip), a short guide and the
# licences of what is linked in.
# Usage: package.sh BUILD_DIR WINDOWS_BUILD_DIR
set -eu
build="$1" windows="$2"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage="$build/package/Tarnwick"
rm -rf "$build/package"
mkdir -p "$stage/lin_x64" "$stage/win_x64" "$stage/licences"
xpl="$build/Tarnwick/lin_x64/Tarnwick.xpl"
objcopy --only-keep-debug "$xpl" "$build/package/Tarnwick.xpl.debug"
objcopy --strip-all --add-gnu-debuglink="$build/package/Tarnwick.xpl.debug" "$xpl" \
  "$stage/lin_x64/Tarnwick.xpl"
x86_64-w64-mingw32-strip -o "$stage/win_x64/Tarnwick.xpl" "$windows/Tarnwick/win_x64/Tarnwick.xpl"
cp "$(dirname "$0")/../packaging/README.txt" "$stage/README.txt"
# What the plug-in carries of others' work, with the terms it comes under.
for entry in pcre2:libpcre2-8-0 libstdc++:gcc-12-base stb:libstb-dev roboto-font:fonts-roboto-unhinted \
  nlohmann-json:nlohmann-json3-dev mingw-w64-runtime-and-winpthreads:mingw-w64-x86-64-dev \
  libgcc-and-libstdc++-for-windows:gcc-mingw-w64-base; do
  cp "/usr/share/doc/${entry#*:}/copyright" "$stage/licences/${entry%%:*}.txt"
done
zip="Tarnwick-$version.zip"
(cd "$build/package" && rm -f "$zip" && zip -qr "$zip" Tarnwick)
mv "$build/package/$zip" "$build/$zip"
mv "$build/package/Tarnwick.xpl.debug" "$build/Tarnwick-$version.xpl.debug"
echo "Package: $build/$zip ($(du -k "$build/$zip" | cut -f1) KB); debug information: $build/Tarnwick-$version.xpl.debug"
