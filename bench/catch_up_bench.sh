#!/usr/bin/env bash
# Times whole runs of the release program that count the calls of runs that never came: a board of
# 20,000 users and 2,000 callers of the day whose log has a position (a run has counted it), and
# then gained calls of today that no run counted. Cases: one call (no gap, the run of every day);
# 100 calls; the most calls that fit in the megabyte a run reads back from the log's end (2,500
# PCBoard, 6,000 Wildcat calls, each a caller of its own the user file does not know, so that each
# PCBoard lookup reads the whole user file); and a gap of years, 1 GiB of log (sparse) and then
# 100 calls, of which the run reads the last megabyte. On PCBoard the most calls again, on a board
# of 100,000 users: the gap's callers are looked up in one pass over the user file, so the run grows
# with the gap, not with the gap times the users. Before each run TALLYDAY.DAT and
# TALLYDAY.POS are put back as the counting run found them. The run holds the database's lock for
# about all of its time: its time bounds how long another node waits.
# Usage: bash bench/catch_up_bench.sh [pcboard|wildcat|both] [RUNS]   (defaults both, 20)
#   TALLYDAY=path   time that program instead of the one built here
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=${1:-both}
runs=${2:-20}
[ "$kinds" = both ] && kinds="pcboard wildcat"
if ! command -v hyperfine >/dev/null; then
  source tools/install_packages.sh
  install_packages hyperfine
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_BENCH=ON \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/bench >/dev/null
program=${TALLYDAY:-$(pwd)/build/bench/tallyday}
maker=$(pwd)/build/bench/bench/make_bench_board
gap=$(pwd)/build/bench/bench/make_bench_gap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in $kinds; do
  fits=2500
  [ "$kind" = wildcat ] && fits=6000
  shapes=("one-call 1 0 20000" "100-calls 100 0 20000" "$fits-calls $fits 0 20000"
    "1-GiB-then-100-calls 100 1073741824 20000")
  [ "$kind" = pcboard ] && shapes+=("one-call-100000-users 1 0 100000" "$fits-calls-100000-users $fits 0 100000")
  for shape in "${shapes[@]}"; do
    set -- $shape
    dir="$work/$kind-$1"
    log=$("$maker" "$dir" "$kind" 10240 "$4" 2000)
    "$program" "$dir" "$log" >/dev/null  # counts the log's call and records its position
    "$gap" "$log" "$kind" "$2" "$3"
    cp "$dir/TALLYDAY.DAT" "$dir/DAT.saved"
    cp "$dir/TALLYDAY.POS" "$dir/POS.saved"
    "$program" "$dir" "$log" | grep -a "earlier\|Over 1 MB" || true
    hyperfine -N --warmup 2 --runs "$runs" \
      --prepare "sh -c 'cp $dir/DAT.saved $dir/TALLYDAY.DAT && cp $dir/POS.saved $dir/TALLYDAY.POS'" \
      -n "$kind $1" "$program $dir $log" --export-markdown "$work/$kind-$1.md" >/dev/null
    tail -n 1 "$work/$kind-$1.md"
  done
done
