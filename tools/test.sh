#!/usr/bin/env bash
# Builds TallyDay and runs every test: the layering and format checks, the whole suite under
# AddressSanitizer and UBSan, a short fuzzing run, the Windows build's suite under Wine, then the
# release build's suite. Installs what a fresh Debian machine lacks (chromium, DOSBox, Wine and the
# MinGW-w64 compilers among them, several hundred MB). Usage: bash tools/test.sh
# TALLYDAY_JOBS sets how many builds and tests run at once; it defaults to the machine's cores.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TALLYDAY_JOBS:-$(nproc 2>/dev/null || echo 2)}
case $jobs in
  '' | *[!0-9]* | 0) echo "TALLYDAY_JOBS must be a number of jobs, 1 or more: $jobs" >&2; exit 2 ;;
esac
export TALLYDAY_JOBS=$jobs

# What the build and the tests need, from Debian's packages.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v clang-format >/dev/null || need+=(clang-format)
command -v run-clang-tidy-14 >/dev/null || need+=(clang-tidy)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/lib/x86_64-linux-gnu/libc.a ] || [ -f /usr/lib/libc.a ] || need+=(libc6-dev)
command -v chromium >/dev/null || need+=(chromium)  # renders tallyday-view's page in a test
command -v systemd-analyze >/dev/null || need+=(systemd)  # checks the shipped units
command -v dosbox >/dev/null || need+=(dosbox)  # runs the shipped batch lines of a board in DOS
command -v python3 >/dev/null || need+=(python3)  # parses the JSON of tallyday-report in a test
if [ ${#need[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${need[@]}"
fi

echo "== layering: no operating-system header outside src/platform"
if grep -rnE '#include <(unistd|fcntl|windows|winbase|io|direct|termios|signal|pthread|dirent)\.h>|#include <sys/' \
    src --include='*.h' --include='*.cpp' | grep -v '^src/platform/'; then
  echo "an operating-system header is included outside src/platform" >&2
  exit 1
fi

echo "== layering: every include points down, in the order ARCHITECTURE.md gives"
bash tools/check_layers.sh

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== the build under AddressSanitizer and UBSan"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALLYDAY_SANITIZE=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build/sanitize -j "$jobs"

echo "== clang-tidy: the checks of .clang-tidy on src/"
run-clang-tidy-14 -p build/sanitize -quiet -j "$jobs" -extra-arg=-Wno-unknown-warning-option "$PWD/src/" >build/clang-tidy.log 2>&1 ||
  { grep -E "error:" build/clang-tidy.log >&2; exit 1; }

echo "== the suite under AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== a short fuzzing run of every target"
bash tools/fuzz.sh 8

echo "== the Windows build's suite under Wine"
bash tools/windows-test.sh build/windows

echo "== the release build's suite"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
