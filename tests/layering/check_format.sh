#!/bin/sh
# Fails when a source file of ours is not as clang-format writes it. Usage: check_format.sh SOURCE_DIR
set -eu
cd "$1"
find xplm kolv twkcommon twkscan twkapi twkplugin xphost tests bench \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.mm' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
echo "every file is formatted"
