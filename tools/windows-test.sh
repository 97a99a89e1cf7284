#!/usr/bin/env bash
# Cross-builds TallyDay for 64-bit Windows with MinGW-w64 and runs the whole test binary under
# Wine; GoogleTest prints the summary. Installs what a fresh Debian machine lacks. Exits non-zero
# when the build or any test fails.
# Usage: bash tools/windows-test.sh [build folder, default build-win] [GoogleTest options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-win
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build=$1
  shift
fi
jobs=${TALLYDAY_JOBS:-$(nproc 2>/dev/null || echo 2)}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v groff >/dev/null || need+=(groff-base)  # the manual pages as text for the .zip
if [ ${#need[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${need[@]}"
fi

echo "== cross build in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

echo "== the test binary under Wine"
# A Wine prefix of the build's own, so that the tests' folders and the registry stay there.
export WINEPREFIX="${WINEPREFIX:-$(cd "$build" && pwd)/wine}"
export WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
# The tests start the built programs by their paths in the build folder, which Wine reaches
# through its drive Z:, from the build folder as the current one.
cd "$build"
status=0
wine tests/tallyday_tests.exe --gtest_color=no "$@" || status=$?
wineserver --wait || true
exit "$status"
