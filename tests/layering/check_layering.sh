#!/bin/sh
# Fails on an include against the direction of the libraries: xplm <- kolv <- twkcommon, twkscan
# <- twkplugin, with twkweb (the server, which knows nothing of the simulator) between kolv and
# twkplugin, with xphost beside them (it knows only xplm); twkapi, the messages other
# plug-ins send, stands alone for twkplugin and xphost. Usage: check_layering.sh SOURCE_DIR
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
check twkapi twkapi
check twkweb kolv twkweb
check twkplugin xplm twkapi kolv twkcommon twkscan twkweb twkplugin
check xphost xplm twkapi xphost

# Inside kolv the folders have an order too: util <- the services at the top of kolv/src (log,
# paths, GL loader) <- os <- xplane_ui <- widgets.
# forbid DEPTH FOLDER PATTERN: no file in FOLDER (searched DEPTH deep) includes a project header
# matching PATTERN.
forbid() {
  depth="$1"
  folder="$2"
  pattern="$3"
  bad=$(find "$folder" -maxdepth "$depth" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \
          -o -name '*.mm' \) -exec grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$pattern" {} + ||
        true)
  if [ -n "$bad" ]; then
    echo "$folder may not include $pattern:"
    echo "$bad"
    status=1
  fi
}
forbid 9 kolv/src/util 'kolv/src/(os/|xplane_ui/|[a-z_]+\.h)'
forbid 1 kolv/src 'kolv/src/(os|xplane_ui)/'
forbid 9 kolv/src/os 'kolv/src/xplane_ui/'
forbid 1 kolv/src/xplane_ui 'kolv/src/xplane_ui/widgets/'
[ "$status" -eq 0 ] && echo "every include follows the layering"
exit "$status"
