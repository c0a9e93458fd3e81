#!/bin/sh
# Proves the shipped plug-in's floor: it needs nothing newer than glibc 2.31, and in a Debian 11
# userland it loads, starts, stops and saves its files, and a module linked the same way catches
# its own exceptions. Usage: check_floor.sh USERLAND PLUGIN.xpl LOADER PROBE.so (as root: chroot)
set -eu
root="$1" plugin="$2" loader="$3" probe="$4"
here="$(dirname "$0")"
"$here/../module/check_module.sh" "$plugin"

newest=$(objdump -T "$plugin" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -1)
if [ "$(printf '%s\n2.31\n' "$newest" | sort -V | tail -1)" != "2.31" ]; then
  echo "needs glibc $newest, newer than 2.31"
  exit 1
fi
# An undefined symbol without a version would only fail when first called: none but the SDK's.
unversioned=$(objdump -T "$plugin" | awk '$3 == "*UND*" && $2 != "w" && $5 !~ /GLIBC/ && $NF !~ /^XPLM/ {print $NF}')
if [ -n "$unversioned" ]; then
  echo "undefined without a C library version: $unversioned"
  exit 1
fi

work=$(mktemp -d "$root/tmp/floor-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
inside="/tmp/$(basename "$work")"
cp "$plugin" "$work/Tarnwick.xpl"
cp "$loader" "$work/loader"
cp "$probe" "$work/probe.so"
mkdir -p "$work/world/Output/preferences" "$work/world/Resources/plugins"
chroot "$root" "$inside/loader" "$inside/Tarnwick.xpl" "$inside/world" "$inside/probe.so" \
  > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "the loader failed"; exit 1; }
for line in "started: Tarnwick (" "Tarnwick:INFO - Version " "exception caught inside the module: yes"; do
  grep -qF "$line" "$work/out.txt" || { cat "$work/out.txt"; echo "missing: $line"; exit 1; }
done
for file in tarnwick.json twk_last_run_datarefs.txt twk_last_run_commandrefs.txt; do
  [ -f "$work/world/Output/preferences/$file" ] || { echo "not saved: $file"; exit 1; }
done
echo "glibc floor: needs $newest at most; loads, starts and stops in Debian 11"
