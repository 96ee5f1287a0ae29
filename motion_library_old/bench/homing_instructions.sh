#!/usr/bin/env bash
# Instructions per cycle interrupt of the six-axis homing run of
# pelmor_cycle_benchmark (BM_OlderHoming, BM_NewerHoming) and of the idle
# baselines, counted by callgrind, with the ratios older / newer. Counts do not
# move with the machine's load; the benchmark's times, most of them the
# simulated card's hand-over between threads, cannot show a change of a
# microsecond on a busy machine. Per interrupt:
#   handler  the cycle interrupt handler with all it calls (library, card
#            driver, the simulated card's registers)
#   library  the library's own code over the whole run (its open and the
#            homing starts included, so a little above the handler's share)
#
#   motion_library_old/bench/homing_instructions.sh
#
# BUILD_DIR (default build-rel/, Release with benchmarks), MIN_TIME (benchmark
# seconds under valgrind, default 0.5).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${BUILD_DIR:-$ROOT/build-rel}"
min_time="${MIN_TIME:-0.5}"
bench="$build_dir/bin/pelmor_cycle_benchmark"

command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no $bench: build pelmor_cycle_benchmark there first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# count <benchmark> <handler entry> <library lines> [<lines left out>]:
# "<interrupts> <handler> <library>" per interrupt
count() {
  local out="$work/cg"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" \
    --benchmark_filter="^$1\$" --benchmark_min_time="$min_time" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --tree=caller "$out" >"$work/tree" 2>/dev/null
  callgrind_annotate "$out" >"$work/self" 2>/dev/null
  # In the tree the handler's line "*  ???:<entry>(" follows its caller's "(<n>x)".
  awk -v entry="???:$2(" -v lib="$3" -v skip="${4:-^\$}" '
    FNR == NR {
      if (index($0, "*  " entry)) {
        gsub(",", "", $1); handler = $1
        if (match(prev, /\(([0-9,]+)x\)/)) { calls = substr(prev, RSTART + 1, RLENGTH - 3); gsub(",", "", calls) }
      }
      prev = $0; next
    }
    $0 ~ lib && $0 !~ skip { v = $1; gsub(",", "", v); library += v }
    END {
      if (calls == 0) { print "no interrupts counted for " entry > "/dev/stderr"; exit 1 }
      printf "%d %.0f %.0f\n", calls, handler / calls, library / calls
    }' "$work/tree" "$work/self"
}

older_entry='pelmor::(anonymous namespace)::CycleIsrEntry'
older_lib='libPelmor\.so\]'
newer_entry='qmx::CycleIsrEntry'
newer_lib='(qmx|motion_common)::.*pelmor_cycle_benchmark\]'  # the newer build is linked into the program
rig='(qmx|motion_common)::bench::'
read -r oh_n oh_handler oh_lib < <(count BM_OlderHoming/process_time/real_time "$older_entry" "$older_lib")
read -r nh_n nh_handler nh_lib < <(count BM_NewerHoming/process_time/real_time "$newer_entry" "$newer_lib" "$rig")
read -r oi_n oi_handler oi_lib < <(count BM_OlderIdle/process_time/real_time "$older_entry" "$older_lib")
read -r ni_n ni_handler ni_lib < <(count BM_NewerIdle/process_time/real_time "$newer_entry" "$newer_lib" "$rig")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
echo "instructions per interrupt, older / newer (interrupts counted: $oh_n, $nh_n, $oi_n, $ni_n)"
echo "homing  handler: $oh_handler / $nh_handler = $(ratio "$oh_handler" "$nh_handler")"
echo "homing  library: $oh_lib / $nh_lib = $(ratio "$oh_lib" "$nh_lib")"
echo "idle    handler: $oi_handler / $ni_handler = $(ratio "$oi_handler" "$ni_handler")"
echo "idle    library: $oi_lib / $ni_lib = $(ratio "$oi_lib" "$ni_lib")"
echo "homing less idle, handler: $((oh_handler - oi_handler)) / $((nh_handler - ni_handler)) = $(ratio $((oh_handler - oi_handler)) $((nh_handler - ni_handler)))"
