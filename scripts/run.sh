#!/usr/bin/env bash
# Installs what is missing, builds the package and runs the main job: the
# operator program movanta on the simulated card.
#   With a display: movanta itself, in real time, with the operator's own
#   settings and, unless MARVEK_SIM_CONFIG names another, the stage kept in
#   motion_program/stage/movanta_stage.ini.
#   Without one: the headless tour of the program's windows (pictures in
#   build/screenshots/motion_program/tour).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
configure_and_build release

# The card backend: the simulated card, never a real machine from here.
export MARVEK_BACKEND=sim
export MARVEK_SIM_CONFIG="${MARVEK_SIM_CONFIG:-$ROOT/motion_program/stage/movanta_stage.ini}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$ROOT/build/bin/movanta" "$@"
fi
exec "$ROOT/build/bin/movanta_tour" "$@"
