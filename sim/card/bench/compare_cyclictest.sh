#!/usr/bin/env bash
# The simulated card's cycle-to-callback latency beside cyclictest's wake-up
# latency on this machine: the two run alternately, at the same period, for
# the same number of cycles and at the same real-time priority, and the ratio
# of the p99s comes last. Installs cyclictest (Debian rt-tests) where missing
# and builds the latency program (Release) where it is missing.
#
#   sim/card/bench/compare_cyclictest.sh [rounds]
#
# PERIOD_US (default 1024, a whole number of the card's 25.6 us steps),
# CYCLES (default 10000), BUILD_DIR (default build/), MCP_RT_PRIORITY
# (default 80, as the card driver's interrupt threads).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/common.sh"

rounds="${1:-2}"
period_us="${PERIOD_US:-1024}"
cycles="${CYCLES:-10000}"
build_dir="${BUILD_DIR:-$ROOT/build}"
priority="${MCP_RT_PRIORITY:-80}"
latency="$build_dir/bin/marvek_sim_latency"

if ! command -v cyclictest >/dev/null; then
  echo "Installing: rt-tests"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends rt-tests
fi
if [ ! -x "$latency" ]; then
  install_packages
  configure_and_build_release "$build_dir" -DMCP_BUILD_TESTS=OFF
fi

# cyclictest's histogram (one line per microsecond, then its overflows) to
# "p50 p99 p99.9 max"; overflows count as beyond the histogram.
cyclictest_percentiles() {
  awk '
    /^[0-9]+[ \t]+[0-9]+/ { us = $1 + 0; n = $2 + 0; if (n > 0) { count[us] += n; total += n; if (us > top) top = us } }
    /# Histogram Overflows:/ { over = $4 + 0; total += over }
    /# Max Latencies:/ { max = $4 + 0 }
    END {
      split("0.5 0.99 0.999", q, " ")
      for (i = 1; i <= 3; i++) {
        want = q[i] * total; seen = 0; value = -1
        for (us = 0; us <= top; us++) { seen += count[us]; if (seen >= want) { value = us; break } }
        if (value < 0) value = max
        printf "%s ", value
      }
      printf "%s\n", max
    }'
}

cyclictest_args=(-m -q -t 1 -i "$period_us" -l "$cycles" -h 20000)
[ "$priority" -gt 0 ] 2>/dev/null && cyclictest_args+=(-p "$priority")

ratios=()
for ((r = 1; r <= rounds; r++)); do
  read -r c50 c99 c999 cmax < <(cyclictest "${cyclictest_args[@]}" | cyclictest_percentiles)
  echo "round $r cyclictest      p50=$c50 p99=$c99 p99.9=$c999 max=$cmax (us)"
  out="$(MCP_RT_PRIORITY="$priority" "$latency" --period-us "$period_us" --cycles "$cycles")"
  echo "$out" | sed -n '1p' | sed "s/^/round $r card: /"
  line="$(echo "$out" | grep '^latency_us')"
  echo "round $r simulated card  ${line#latency_us }"
  s99="$(echo "$line" | sed -E 's/.* p99=([0-9.]+).*/\1/')"
  s50="$(echo "$line" | sed -E 's/.* p50=([0-9.]+).*/\1/')"
  ratios+=("$(awk -v a="$s99" -v b="$c99" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
  echo "round $r p50 difference: $(awk -v a="$s50" -v b="$c50" 'BEGIN { printf "%.1f", a - b }') us"
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')"
echo "p99 ratio, simulated card / cyclictest: median $median (rounds: ${ratios[*]})"
