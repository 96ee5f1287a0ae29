# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          qt6-base-dev qt6-serialport-dev libgl-dev fonts-dejavu-core fonts-liberation)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# configure_and_build <preset> [extra cmake args...]
# Configures and builds one of the builds named in CMakePresets.json (release,
# asan, tsan), in the folder the preset names, as an editor would with
# `cmake --preset <preset>`.
configure_and_build() {
  local preset="$1"; shift
  (cd "$ROOT" && cmake --preset "$preset" "$@" && cmake --build --preset "$preset" --parallel "$(nproc)")
}

# run_tests <preset>: the preset's tests, with the environment CI gives them.
run_tests() {
  (cd "$ROOT" && ctest --preset "$1" --parallel "$(nproc)")
}
