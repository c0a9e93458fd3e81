#!/bin/sh
# The end-to-end tests of the Linux build (tests/e2e) run against the Windows build: each host a
# Windows xphost.exe with the Windows plug-in under Wine, drawing with Mesa under a private Xvfb.
# The table says which tests run on Windows, and why the others run on Linux only; every test of
# the binary must be in it.
# Usage: check_windows_e2e.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -eu
linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
tests="$linux/bin/e2e_tests"

# gtest pattern | where | why
TABLE='
Menu.*|windows|the menu, its marks and the debug mode, as the user clicks them
Windows.*|windows|decoration, font, UI scales, cascades, list keys, tooltips, clip stack, by pixels
StartAndStop.*|windows|the banner, the preferences and last-run files, named by Windows paths
Lists/LastRunFiles.*|windows|the last-run files written and read back
Messages.*|windows|messages of other plug-ins and a reload
Demo.*|windows|live values changing in a search window
ResultRows.*|windows|typing a search and the rows it shows, by pixels
DatarefWindow.*|windows|the dataref window, its value editor and a freeze
RecordingWindow.*|windows|a recording started and stopped from its window
Watch.*|windows|snapshot, learning, trace of a held command, watch list, plot, array window, recordings, freeze
ToolWindowsOnRealLists.*|windows|search, keys, copy and paste through Wine to the X11 clipboard, editing, a command
ByteValues.*|windows|byte values on the clipboard through Wine and in a recording
Saves.*|linux|counts the host process'"'"'s descriptors and memory in /proc, and runs bin/xphost itself
WithPeer.*|linux|needs the peer plug-in, built for Linux only
UiScales/ScrolledEditors.*|linux|needs the peer plug-in, built for Linux only
'
patterns() {
  echo "$TABLE" | awk -F'|' -v where="$1" 'NF == 3 && ($2 == where || where == "") { printf "%s%s", sep, $1; sep = ":" }'
}

# A test missing from the table would run nowhere on Windows without anyone saying why.
all=$("$tests" --gtest_list_tests | grep -c '^  ')
listed=$("$tests" --gtest_list_tests --gtest_filter="$(patterns "")" | grep -c '^  ')
[ "$all" -eq "$listed" ] || {
  "$tests" --gtest_list_tests
  echo "Windows end-to-end: $((all - listed)) of $all tests are in no row of the table"
  exit 1
}

# Screenshots whose content does not hang on timing or on how a path is spelt: they must match
# the Linux host's run of the same tests, pixel by pixel up to a step of 2 in a channel (the two
# Mesa drivers round blending differently). The plot, the recording, the trace and the freeze
# show values and times that depend on how many frames a scan took, and "Found in", the watch
# list and the recording's file show the world's path as each system spells it; their tests
# check their pixels themselves on both. The demo's later search shot shows rows fading from the
# change colour over wall-clock seconds, which a slower Wine run reaches at another shade.
SAME_SHOTS="about.png before.png dataref.png desktop.png edited.png found.png held.png moved.png
  restored.png search.png search-selected.png daily-frozen-typed.png
  daily-lua_counter-window-1.png daily-narrow-row.png daily-wide-row.png watch-changed.png
  watch-since.png watch-learned.png watch-long-array.png watch-long-array-desktop.png"

export WINEPREFIX="$windows/wineprefix" WINEDEBUG=-all
shots="$windows/e2e-screenshots"
rm -rf "$shots"
mkdir -p "$shots/windows" "$shots/linux"
log="$windows/e2e.log"
# Wine keeps its server a while after the last program; a new one must start on this X server.
wineserver -w
TWK_E2E_WINDOWS="$windows" TWK_SCREENSHOT_DIR="$shots/windows" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$tests" --gtest_filter="$(patterns windows)" --gtest_brief=1 > "$log" 2>&1 || {
  cat "$log"
  echo "Windows end-to-end: failed"
  exit 1
}
wineserver -w
TWK_SCREENSHOT_DIR="$shots/linux" "$tests" --gtest_filter="$(patterns windows)" --gtest_brief=1 \
  > "$windows/e2e-linux.log" 2>&1 || {
  cat "$windows/e2e-linux.log"
  echo "Windows end-to-end: the Linux run to compare with failed"
  exit 1
}
# shellcheck disable=SC2086
"$linux/bin/twk_compare_screenshots" "$shots/linux" "$shots/windows" 0 2 $SAME_SHOTS || {
  echo "Windows end-to-end: screenshots differ from Linux's (both kept in $shots)"
  exit 1
}
echo "Windows end-to-end: $(grep -o '[0-9]* tests\?' "$log" | tail -1) of the Windows host under Wine passed, screenshots as on Linux; on Linux only:"
echo "$TABLE" | awk -F'|' 'NF == 3 && $2 == "linux" { printf "  %s: %s\n", $1, $3 }'
