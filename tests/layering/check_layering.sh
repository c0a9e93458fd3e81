#!/bin/sh
# Fails on an include against the direction of the libraries: xplm <- kolv <- twkcommon, twkscan
# <- twkplugin, with xphost beside them (it knows only xplm). Usage: check_layering.sh SOURCE_DIR
set -eu
cd "$1"
status=0
# check FOLDER ALLOWED...: every project include in FOLDER names one of the ALLOWED folders.
check() {
  folder="$1"
  shift
  allowed=$(printf '%s/|' "$@")
  allowed="${allowed%|}"
  bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$folder" \
          --include='*.h' --include='*.cpp' --include='*.c' --include='*.mm' --include='*.inc' |
        grep -vE "#[[:space:]]*include[[:space:]]+\"($allowed)" || true)
  if [ -n "$bad" ]; then
    echo "$folder may include only $*:"
    echo "$bad"
    status=1
  fi
}
check xplm xplm
check kolv xplm kolv
check twkcommon xplm kolv twkcommon
check twkscan xplm kolv twkscan
check twkplugin xplm kolv twkcommon twkscan twkplugin
check xphost xplm xphost
[ "$status" -eq 0 ] && echo "every include follows the layering"
exit "$status"
