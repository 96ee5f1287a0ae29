#!/usr/bin/env bash
# Installs what is missing, builds the package and runs the main job.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
configure_and_build "$ROOT/build" "" -DMCP_BUILD_TESTS=OFF
# Never a real card from here, even where one is bound to vfio-pci.
export MARVEK_BACKEND=sim
# Main job: the simulated card's cycle benchmark (lockstep throughput and
# real-time cycle-to-callback latency).
exec "$ROOT/build/bin/marvek_sim_benchmark" "$@"
