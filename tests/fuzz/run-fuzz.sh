#!/usr/bin/env bash
# make fuzz: builds the fuzz targets with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in their own build folder, seeds each from
# its fixtures, the real files and the inputs that once failed, and runs each
# for FUZZ_SECONDS (default 300); FUZZ_TARGETS picks some of them and
# FUZZ_PARALLEL (default 1) runs that many targets side by side, one core
# each. New crashes, time-outs and out-of-memory inputs are kept under
# <build>/fuzz/<target>/found/; a table ends the run.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-300}
jobs=${JOBS:-$(nproc)}
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
parallel=${FUZZ_PARALLEL:-1}
# Line tables are enough for the sanitizers' stacks; full debug tables of
# every plug-in would fill gigabytes.
opt="-O2 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DQUORIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" \
  -DCMAKE_C_FLAGS="$san -fsanitize=fuzzer-no-link" -DCMAKE_CXX_FLAGS="$san -fsanitize=fuzzer-no-link" \
  -DCMAKE_SHARED_LINKER_FLAGS="$san -shared-libasan" -DCMAKE_EXE_LINKER_FLAGS="$san -shared-libasan" >/dev/null || exit 1
# The plug-ins are shared objects loaded by the host: one sanitizer runtime,
# shared, serves them all.
asanrt=$(clang -print-file-name=libclang_rt.asan-x86_64.so)
export LD_LIBRARY_PATH=$(dirname "$asanrt")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# FUZZ_TARGETS (names without "fuzz_", blank-separated) runs only those.
targets=${FUZZ_TARGETS:-$(cd "$build/fuzz" && ls *.seeds | sed 's/\.seeds$//')}
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done) || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}
# One target: its corpus seeded, libFuzzer run, its row of the table written.
run_target() {
  local t=$1 work=$build/fuzz/$1
  # What an earlier run found is kept aside, so the table counts this run's.
  if [ -d "$work/found" ] && [ -n "$(ls -A "$work/found")" ]; then mv "$work/found" "$work/found-$(date +%Y%m%d-%H%M%S)"; fi
  mkdir -p "$work/corpus" "$work/found"
  # libFuzzer takes folders: a seed that is a file goes into the corpus,
  # under a name of its own (seeds of one name from several folders, such as
  # three viewdraw.ini, would else keep only the last).
  local seeds=() s n=0
  while IFS= read -r s; do
    if [ -d "$s" ]; then seeds+=("$s"); elif [ -f "$s" ]; then n=$((n + 1)); cp "$s" "$work/corpus/seed$n-$(basename "$s")"; fi
  done < "$build/fuzz/$t.seeds"
  QUORIN_HOME=$work/home LD_PRELOAD=$asanrt "$build/tests/fuzz/fuzz_$t" "$work/corpus" "${seeds[@]}" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix="$work/found/" -print_final_stats=1 > "$work/log.txt" 2>&1
  local runs crashes timeouts oom
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' | tail -1)
  crashes=$(ls "$work/found" | grep -c '^crash-')
  timeouts=$(ls "$work/found" | grep -c '^timeout-')
  oom=$(ls "$work/found" | grep -c '^oom-')
  printf '%-20s %10s %8s %9s %5s\n' "$t" "${runs:-0}" "$crashes" "$timeouts" "$oom" > "$work/row.txt"
}
running=0
for t in $targets; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n; running=$((running - 1)); fi
done
wait
printf '%-20s %10s %8s %9s %5s\n' target runs crashes timeouts oom > "$build/fuzz/table.txt"
for t in $targets; do cat "$build/fuzz/$t/row.txt" >> "$build/fuzz/table.txt"; done
cat "$build/fuzz/table.txt"
