#!/bin/sh
# Runs every built fuzz target at once for SECONDS, each from its committed seeds; new inputs and
# crash files go below the build folder, never into the seeds. Usage: run.sh BUILD_DIR SECONDS
set -u
build=$1
seconds=$2
seeds=$(dirname "$0")/corpus
mkdir -p "$build/fuzz-out"
targets=$(ls "$seeds")
for t in $targets; do
    mkdir -p "$build/fuzz-out/$t"
    "$build/bin/$t" "$build/fuzz-out/$t" "$seeds/$t" -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$build/fuzz-out/$t-" >"$build/fuzz-out/$t.log" 2>&1 &
    echo $! >"$build/fuzz-out/$t.pid"
done
passed=0
failed=0
for t in $targets; do
    if wait "$(cat "$build/fuzz-out/$t.pid")"; then
        passed=$((passed + 1))
        echo "$t: $(grep -o 'Done [0-9]* runs' "$build/fuzz-out/$t.log"), no fault"
    else
        failed=$((failed + 1))
        echo "$t: FAULT (log $build/fuzz-out/$t.log)"
        grep -v '^"' "$build/fuzz-out/$t.log" | tail -25
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
