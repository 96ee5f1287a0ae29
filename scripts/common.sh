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

# configure_and_build <build-dir> <sanitizer: ''|address|thread> [extra cmake args...]
# The test builds: optimised with debug information.
configure_and_build() {
  local dir="$1" san="$2"; shift 2
  configure_and_build_as RelWithDebInfo "$dir" "$san" "$@"
}

# configure_and_build_release <build-dir> [extra cmake args...]
# What run.sh and the benchmarks build: optimised as shipped, no sanitizer.
configure_and_build_release() {
  local dir="$1"; shift
  configure_and_build_as Release "$dir" "" "$@"
}

# configure_and_build_target <target> <build-dir> <sanitizer> [extra cmake args...]
# A test build that compiles only <target> and what it needs.
configure_and_build_target() {
  local target="$1" dir="$2" san="$3"; shift 3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMCP_SANITIZE="$san" "$@"
  cmake --build "$dir" --parallel "$(nproc)" --target "$target"
}

configure_and_build_as() {
  local type="$1" dir="$2" san="$3"; shift 3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DMCP_SANITIZE="$san" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
