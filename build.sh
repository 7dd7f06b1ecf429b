#!/usr/bin/env bash
# Set-up, build and run on a fresh Debian 12 machine:
#   ./build.sh run    installs what is missing, builds, starts the console
#   ./build.sh test   installs what is missing, builds, runs every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libsqlite3-dev libzip-dev libcups2-dev
          libgtest-dev libgmock-dev libgl-dev)
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

jobs=$(nproc)
configure_and_build() { # folder, extra cmake arguments...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
run)
    install_missing "${packages[@]}"
    configure_and_build build -DVAND_TESTS=OFF
    exec ./build/vandadmin
    ;;
test)
    install_missing "${packages[@]}"
    configure_and_build build -DVAND_TESTS=ON
    (cd build && ctest --output-on-failure -j "$jobs")
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
