#!/usr/bin/env bash
# Builds TallyDay and runs it on a copy of a sample board, the way the board would: once after
# every call of the sample's day, at the time that call ended. Then shows the bulletin it wrote as
# the board shows it (in colour on a terminal), and the reports of tallyday-report on the days it
# kept: yesterday's callers, the top callers, the JSON for a web page and, last, the chart of the
# calls per day and per weekday.
# Installs what a fresh Debian machine lacks. Usage: bash tools/demo.sh [pcboard|wildcat]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
board=${1:-pcboard}
[ -d "examples/$board" ] || { echo "no sample board examples/$board" >&2; exit 2; }

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v faketime >/dev/null || need+=(faketime)
if [ ${#need[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${need[@]}"
fi

# faketime works only on a dynamically linked program. The sample boards' replay.sh runs each
# program under a clock that starts at the call's end and runs on (faketime -f '@DATE TIME'), not
# a frozen one: the wait for another node's lock ends after 30 seconds of that clock, and a frozen
# clock would let it wait for ever.
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_STATIC=OFF \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/demo >/dev/null
program="$root/build/demo/tallyday"
viewer="$root/build/demo/tallyday-view"
report="$root/build/demo/tallyday-report"

work="$root/build/demo-$board"
rm -rf "$work"
cp -r "examples/$board" "$work"
cd "$work"
source ./replay.sh
