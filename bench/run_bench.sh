#!/usr/bin/env bash
# Times whole runs of the release program with hyperfine on boards of different sizes: a caller
# log of 10 KiB and of 1 GiB (sparse), user files of 10 and 20,000 users, daily databases of 1 and
# 2,000 callers. The run time must not grow with the log's size.
# Usage: bash bench/run_bench.sh [pcboard|wildcat|both]
#   TALLYDAY=path   time that program instead of the one built here (an older build, say)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=${1:-both}
[ "$kinds" = both ] && kinds="pcboard wildcat"
if ! command -v hyperfine >/dev/null; then
  source tools/install_packages.sh
  install_packages hyperfine
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_BENCH=ON \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/bench >/dev/null
program=${TALLYDAY:-build/bench/tallyday}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in $kinds; do
  commands=()
  for size in 10240 1073741824; do
    for shape in "10 1" "20000 2000"; do
      set -- $shape
      dir="$work/$kind-$size-$1-$2"
      log=$(build/bench/bench/make_bench_board "$dir" "$kind" "$size" "$1" "$2")
      commands+=(-n "$kind log=$size users=$1 callers=$2" "$program $dir $log")
    done
  done
  hyperfine -N --warmup 20 --runs 300 "${commands[@]}" --export-markdown "$work/$kind.md" >/dev/null
  cat "$work/$kind.md"
  echo
done
