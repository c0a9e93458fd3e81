#!/bin/sh
# Fails unless the plug-in exports exactly the five entry points, links only the C runtime and
# imports no SDK call that older simulators lack.
set -eu
module="$1"
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
expected="XPluginDisable XPluginEnable XPluginReceiveMessage XPluginStart XPluginStop "
if [ "$exports" != "$expected" ]; then
  echo "unexpected exports: $exports"
  exit 1
fi
# The registry calls of newer simulators are looked up at run time: importing one would stop the
# plug-in from loading on a simulator without them.
late=$(nm -D --undefined-only "$module" | awk '{print $2}' |
       grep -E '^(XPLMCountDataRefs|XPLMGetDataRefsByIndex|XPLMGetDataRefInfo)$' || true)
if [ -n "$late" ]; then
  echo "imports calls older simulators lack: $late"
  exit 1
fi
needed=$(objdump -p "$module" | awk '/NEEDED/ {print $2}' | sort | tr '\n' ' ')
for lib in $needed; do
  case "$lib" in
    libc.so.*|libm.so.*|libdl.so.*|libpthread.so.*|ld-linux*) ;;
    *) echo "unexpected run-time dependency: $lib"; exit 1 ;;
  esac
done
echo "exports: $exports; needs: $needed"
