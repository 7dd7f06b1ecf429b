#!/usr/bin/env bash
# Set-up, build and run on a fresh Debian 12 machine:
#   ./build.sh run    installs what is missing, builds, starts the console
#   ./build.sh test   installs what is missing, builds, runs every test
#   ./build.sh package   installs what is missing, builds the Debian package build-package/vandadmin_*.deb
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libsqlite3-dev libzip-dev libcups2-dev
          libqt6opengl6-dev libqt6svg6 libgtest-dev libgmock-dev libgl-dev)
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then
            if ! command -v sudo >/dev/null; then
                echo "$0: these Debian packages are missing: ${missing[*]}" >&2
                echo "Installing them needs root, and sudo is not installed here. Run this as root, or have root" >&2
                echo "run: apt-get install --no-install-recommends ${missing[*]}" >&2
                exit 1
            fi
            sudo=sudo
        fi
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

jobs=$(nproc)
configure_and_build() { # folder, extra cmake arguments... [--target targets...]
    local dir=$1 configure=() build=()
    shift
    while (($#)) && [ "$1" != --target ]; do
        configure+=("$1")
        shift
    done
    build=("$@")
    cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${build[@]}"
}

case "${1:-}" in
run)
    install_missing "${packages[@]}"
    # The console and its program folder only, not the benchmarks.
    configure_and_build build -DVAND_TESTS=OFF --target vandadmin
    exec ./build/vandadmin
    ;;
test)
    # zip, unzip: the archive tests check both ways with them; poppler-utils: pdftotext reads the
    # reports' PDF output back; clang-format: a test checks that every source is formatted; cups-daemon,
    # cups-client: a report is printed through a print system of the test's own (cupsd, lpstat); sqlite3:
    # the benchmarks' smoke runs time their anchors in the sqlite3 shell.
    install_missing "${packages[@]}" clang-14 libclang-rt-14-dev zip unzip poppler-utils clang-format \
        cups-daemon cups-client sqlite3
    configure_and_build build -DVAND_TESTS=ON
    # The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails it.
    # Test discovery runs the programs during the build, so the options apply there too.
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
    configure_and_build build-asan -DVAND_TESTS=ON -DVAND_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    (cd build-asan && ctest --output-on-failure -j "$jobs")
    # The tests of the work on threads of its own again under ThreadSanitizer: the suites marked
    # THREADED_SUITE beside their tests (the import engine with its workers and the slots of SQLite's
    # cache lines, the database check with its thread, the list export with its second thread, a
    # report's rows with the threads that fault in their memory and pick page 1 as they are read), each
    # test in a process of its own, which `--list-threaded` names; any report fails the run. Only those
    # three programs are built. A process a test keeps the sanitizer's view of memory true: it does not
    # follow memory that mremap moves (a report's rows), and would take what the test before left there
    # for a mutex that is gone. Tests that fork are left out by name, and so are the window tests, where
    # Qt's own painting threads, not instrumented, would be misreported.
    export TSAN_OPTIONS=halt_on_error=1:exitcode=66:suppressions=$PWD/tests/sanitizer/tsan.supp
    configure_and_build build-tsan -DVAND_TESTS=ON -DVAND_SANITIZE=thread --target test_inventory test_tools test_reports
    for program in test_inventory test_tools test_reports; do
        QT_QPA_PLATFORM=offscreen "build-tsan/$program" --list-threaded |
            xargs -P "$jobs" -I {} sh -c 'out=$(QT_QPA_PLATFORM=offscreen "$0" --gtest_filter="$1" 2>&1) || { printf "%s\n" "$out"; exit 255; }' \
                "build-tsan/$program" {}
    done
    # The fuzz targets keep building and a regression on their corpus shows. A fixed seed and a fixed
    # number of runs per target (about a minute on two cores) make the run the same under any load.
    FUZZ_SEED=1 bench/fuzz.sh --runs reader=12000 import=1200
    (cd build && ctest --output-on-failure -j "$jobs")
    ;;
package)
    # dpkg-dev (dpkg-shlibdeps) and file: CPack computes the package's dependencies with them.
    install_missing "${packages[@]}" dpkg-dev file
    configure_and_build build-package -DVAND_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
    (cd build-package && cpack)
    ;;
*)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
