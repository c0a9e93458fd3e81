#!/bin/sh
# Proves the Windows plug-in: it exports exactly the five entry points, needs only Windows' own
# DLLs and the simulator's XPLM_64.dll, and under Wine it loads, starts, stops and saves its
# files in a world folder whose name holds letters outside any code page; then kolv's Windows
# services and the web server's sockets pass their tests there.
# Usage: check_windows.sh BUILD_DIR (the Windows build, holding Tarnwick/ and bin/)
set -eu
build="$(cd "$1" && pwd)"
plugin="$build/Tarnwick/win_x64/Tarnwick.xpl"
dump=$(x86_64-w64-mingw32-objdump -p "$plugin")
exports=$(echo "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^[[:space:]]*\[/ {print $NF} t && /^$/ {t=0}' |
  sort | tr '\n' ' ')
expected="XPluginDisable XPluginEnable XPluginReceiveMessage XPluginStart XPluginStop "
[ "$exports" = "$expected" ] || { echo "unexpected exports: $exports"; exit 1; }
dlls=$(echo "$dump" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
for dll in $dlls; do
  case "$(echo "$dll" | tr 'A-Z' 'a-z')" in
    xplm_64.dll|kernel32.dll|msvcrt.dll|opengl32.dll|user32.dll|advapi32.dll|shell32.dll|ole32.dll|api-ms-win-*) ;;
    # The web server's sockets.
    ws2_32.dll|mswsock.dll) ;;
    *) echo "unexpected DLL dependency: $dll"; exit 1 ;;
  esac
done

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# Headless: no display, so Wine's clipboard is its own and no desktop's.
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d "$build/check.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$plugin" "$build/bin/XPLM_64.dll" "$build/bin/twk_win_loader.exe" "$work/"
world="$work/Wörld Łukasz 世界"
mkdir -p "$world/Output/preferences" "$world/Resources/plugins"
windows_path() { echo "Z:$1" | tr '/' '\\'; }
wine "$work/twk_win_loader.exe" "$(windows_path "$work/Tarnwick.xpl")" "$(windows_path "$world")" \
  > "$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "the loader failed"; exit 1; }
for line in "started: Tarnwick (" "Tarnwick:INFO - Version "; do
  grep -qF "$line" "$work/out.txt" || { cat "$work/out.txt"; echo "missing: $line"; exit 1; }
done
for file in tarnwick.json twk_last_run_datarefs.txt twk_last_run_commandrefs.txt; do
  [ -f "$world/Output/preferences/$file" ] || { cat "$work/out.txt"; echo "not saved: $file"; exit 1; }
done
(cd "$build/bin" && wine ./twk_windows_os_tests.exe --gtest_brief=1) ||
  { echo "kolv's Windows services or the web server's sockets failed their tests"; exit 1; }
echo "Windows plug-in: exports $exports; needs $dlls; runs under Wine in a non-ASCII world"
