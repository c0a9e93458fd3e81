#!/bin/sh
# Fails when a source file of ours is not as clang-format writes it. Usage: check_format.sh SOURCE_DIR
set -eu
cd "$1"
# The browser test's installed npm packages are not ours.
find xplm kolv twkcommon twkscan twkapi twkweb twkplugin xphost tests bench \
    -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.mm' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
echo "every file is formatted"
