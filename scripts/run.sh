#!/usr/bin/env bash
# Installs what is missing, builds the package and runs the main job.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
configure_and_build_release "$ROOT/build" -DMCP_BUILD_TESTS=OFF
# Main job: the simulated card's lockstep cycles per second, bare and with the
# motion library (its real-time latency: sim/card/bench/compare_cyclictest.sh).
exec "$ROOT/build/bin/marvek_sim_benchmark" "$@"
