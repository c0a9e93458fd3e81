#!/bin/sh
# Makes (once) the Debian 11 userland the shipped plug-in is linked against and checked in: its
# glibc 2.31 is the oldest C library the plug-in supports. Usage: floor_sysroot.sh DIR
set -eu
dir="$1"
[ -f "$dir/.complete" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Making the Debian 11 userland in $dir needs root (debootstrap)." >&2
  exit 1
fi
command -v debootstrap >/dev/null || {
  apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}
rm -rf "$dir.tmp"
mkdir -p "$(dirname "$dir")"
debootstrap --variant=minbase --include=libc6-dev bullseye "$dir.tmp" http://deb.debian.org/debian \
  > "$dir.log" 2>&1 || { tail -20 "$dir.log" >&2; exit 1; }
# The linker follows the userland's links from outside it: make the absolute ones relative.
find "$dir.tmp" -type l -lname '/*' | while read -r link; do
  target=$(readlink "$link")
  ln -snf "$(realpath -s -m --relative-to="$(dirname "$link")" "$dir.tmp$target")" "$link"
done
touch "$dir.tmp/.complete"
rm -rf "$dir"
mv "$dir.tmp" "$dir"
