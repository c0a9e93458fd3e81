#!/bin/sh
# Runs the Windows plug-in in the Windows xphost under Wine, in a world folder named outside any
# code page and deep enough that the demo plug-in's path outgrows the simulator's 256-byte
# answer: start and stop, the initial scan (the simulator's lists when given, the demo plug-in's
# and aircraft's files), search and other messages, a reload, a second run that reads back the
# preferences and last-run files the first one saved, and a third with Output read-only; then
# the host's loader and the plug-in's scans in a world past 260 characters.
# Usage: check_windows_host.sh BUILD_DIR [LISTS_DIR] (the Windows build; the lists folder holds
# DataRefs.txt and Commands.txt)
set -eu
build="$(cd "$1" && pwd)"
lists="${2:-}"
host="$build/xphost-windows/xphost.exe"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d "$build/host-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Deep as a long user profile: the demo plug-in's path is 270 bytes of UTF-8 in Windows' form.
demo_tail='\Resources\plugins\DemoAircraft\win_x64\DemoAircraft.xpl'
name='Wörld Łukasz 世界'
pad_length=$((270 - ${#work} - 2 - 1 - ${#name} - ${#demo_tail} - 1))
[ "$pad_length" -gt 0 ] || { echo "Windows host check: build folder too deep"; exit 1; }
world="$work/$(printf '%*s' "$pad_length" '' | tr ' ' 'p')/$name"
windows_path() { echo "Z:$1" | tr '/' '\\'; }
fail() {
  echo "--- Log.txt"; cat "$world/Log.txt" 2>/dev/null || true
  for out in "$work"/*.out; do echo "--- $out"; cat "$out"; done
  echo "Windows host check: $1"; exit 1
}

lists_option=""
[ -n "$lists" ] && [ -f "$lists/DataRefs.txt" ] && lists_option="$lists"
wine "$host" --make-world "$(windows_path "$world")" \
  ${lists_option:+--lists "$(windows_path "$lists_option")"} > "$work/make.out" 2>&1 ||
  fail "--make-world failed"
[ -f "$world/Resources/plugins/DemoAircraft/win_x64/DemoAircraft.xpl" ] ||
  fail "the world has no Windows demo plug-in"
mkdir -p "$world/Resources/plugins/Tarnwick/win_x64"
cp "$build/Tarnwick/win_x64/Tarnwick.xpl" "$world/Resources/plugins/Tarnwick/win_x64/"
# Debug mode shows the scan's progress in the log.
printf '%s' '{"debug_mode": true, "impersonate_dre": false, "auto_reload_plugins": false}' \
  > "$world/Output/preferences/tarnwick.json"

SCAN_DONE="refs in source FlyWithLua"
log_count() {
  count=$(grep -cF "$1" "$world/Log.txt" 2>/dev/null) || true
  echo "${count:-0}"
}
# Script lines for frames until the log holds TEXT COUNT times; the scan runs on its own thread.
frames_until() {
  deadline=$(($(date +%s) + 120))
  while [ "$(log_count "$1")" -lt "$2" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { echo "quit"; return; }
    echo "frames 2"
    sleep 0.05
  done
}
run_host() {
  name=$1
  shift
  "$@" | wine "$host" --world "$(windows_path "$world")" --script - > "$work/$name.out" 2>&1 ||
    fail "the $name run failed"
}

first_run() {
  frames_until "$SCAN_DONE" 1
  echo "load-aircraft Aircraft/Demo/Demo.acf"
  frames_until "refs in source Aircraft" 1
  echo "search-message 3 sim/time/"
  echo "send-message com.hollin.tarnwick 12345 hello"
  echo "set hollin/tarnwick/debug 7"
  echo "expect-get hollin/tarnwick/debug 7"
  echo "reload-plugins"
  frames_until "$SCAN_DONE" 2
  echo "expect-get hollin/tarnwick/debug 0"
}
run_host first first_run
[ "$(log_count "$SCAN_DONE")" -ge 2 ] || fail "the scan did not finish, before and after a reload"
tr -d '\r' < "$work/first.out" | grep -q "^  sim/time/total_running_time_sec$" || fail "the search found no sim/time/"
grep -qF "DemoAircraft.xpl)" "$world/Log.txt" || fail "the demo plug-in's file was not scanned"
grep -qF "refs in source Aircraft" "$world/Log.txt" || fail "the aircraft's files were not scanned"
grep -qF "12345" "$world/Log.txt" || fail "the other message was not logged"
# Plug-in paths come as UTF-8: a code-page reading of them would name no file; the cut answer
# would name none either.
! grep -qF "Failed to watch" "$world/Log.txt" || fail "a plug-in's file could not be watched"
! grep -qF "File not found" "$world/Log.txt" || fail "a scanned file was not found"
for file in tarnwick.json twk_last_run_datarefs.txt twk_last_run_commandrefs.txt; do
  [ -s "$world/Output/preferences/$file" ] || fail "not saved: $file"
done
grep -q "^sim/time/total_running_time_sec$" "$world/Output/preferences/twk_last_run_datarefs.txt" ||
  fail "the last-run datarefs lack a host dataref"

second_run() { frames_until "$SCAN_DONE" 3; }
run_host second second_run
! grep -qF "Error loading prefs" "$world/Log.txt" || fail "the preferences were not read back"
grep -E "Found [1-9][0-9]* refs in source ListFile" "$world/Log.txt" > /dev/null ||
  fail "the last-run files were not read back"
# A read-only Output folder: the run goes on and each file that cannot be saved is logged. As
# root nothing is read-only; in a user namespace of its own the folder's owner bits bind, for a
# Wine server started there too (it opens the files), so the earlier runs' server goes first.
chmod -R a-w "$world/Output"
wineserver -w
third_run() { frames_until "$SCAN_DONE" 4; }
third_status=0
third_run | unshare -U wine "$host" --world "$(windows_path "$world")" --script - \
  > "$work/third.out" 2>&1 || third_status=$?
unshare -U wineserver -w
chmod -R u+w "$world/Output"
[ "$third_status" -eq 0 ] || fail "the run with a read-only Output failed"
[ "$(log_count "$SCAN_DONE")" -ge 4 ] || fail "no scan with a read-only Output"
grep -qF "Error saving preferences file" "$world/Log.txt" ||
  fail "the unsaved preferences were not logged"
grep -qF "Error writing datarefs and commands" "$world/Log.txt" ||
  fail "the unsaved last-run files were not logged"
# Past 260 characters the C runtime lists no folder: the host's loader finds the plug-ins there
# all the same, and the plug-in's scans list the folders of the aircraft and the plug-ins.
segment=$(printf '%*s' 100 '' | tr ' ' 'q')
deep_world="$work/$segment/$segment/$segment/$name"
wine "$host" --make-world "$(windows_path "$deep_world")" > "$work/deep-make.out" 2>&1 ||
  fail "--make-world failed over 300 characters deep"
mkdir -p "$deep_world/Resources/plugins/Tarnwick/win_x64" "$deep_world/Output/preferences"
cp "$build/Tarnwick/win_x64/Tarnwick.xpl" "$deep_world/Resources/plugins/Tarnwick/win_x64/"
cp "$world/Output/preferences/tarnwick.json" "$deep_world/Output/preferences/"
world="$deep_world"
deep_run() {
  frames_until "$SCAN_DONE" 1
  echo "load-aircraft Aircraft/Demo/Demo.acf"
  frames_until "refs in source Aircraft" 1
}
deep_run | wine "$host" --world "$(windows_path "$deep_world")" --script - \
  > "$work/deep.out" 2>&1 || fail "the run over 300 characters deep failed"
for plugin in com.hollin.xphost.demo_aircraft com.hollin.tarnwick; do
  grep -qF "($plugin)." "$deep_world/Log.txt" || fail "not loaded over 300 characters deep: $plugin"
done
! grep -qF "Failed to scan path" "$deep_world/Log.txt" || fail "a folder over 300 characters deep was not listed"
grep -qF "DemoAircraft.xpl)" "$deep_world/Log.txt" ||
  fail "the demo plug-in's file was not scanned over 300 characters deep"
grep -qF "refs in source Aircraft" "$deep_world/Log.txt" ||
  fail "the aircraft's files were not scanned over 300 characters deep"
echo "Windows host: the Windows plug-in started, scanned, answered messages, reloaded and read back its files under Wine, 270 bytes deep; with Output read-only it logged what it could not save; the host loaded the plug-ins over 300 characters deep and the plug-in scanned them and the aircraft there"
