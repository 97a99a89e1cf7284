#!/usr/bin/env bash
# Times whole runs of the static release program against the floor: a small C program that does
# the system work of one run and nothing more (../shared/floor, or FLOOR_DIR). Two boards of the
# same shapes for both: a 10 KiB caller log, 1,000 users and 23 callers of the day (against
# floor-durable), and 20,000 users and 2,000 callers (against floor-durable-big); the caller is
# the last user and the last caller of the day. A round is one hyperfine run of both commands,
# RUNS runs each; it gives TallyDay's median over the floor's. Printed: each round's ratio and the
# median of the rounds.
# Usage: bash bench/floor_bench.sh [ROUNDS [RUNS]]   (defaults 5 and 100)
#   TALLYDAY=path   time that program instead of the one built here (an older build, say)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
runs=${2:-100}
source bench/floor_setup.sh floor-durable floor-durable-big

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# TallyDay's median over the floor's, one line per round, then the median of the rounds.
compare() {
  local name=$1 ours=$2 theirs=$3
  local ratios=()
  for ((round = 1; round <= rounds; ++round)); do
    # hyperfine's warnings (outliers on a busy machine) are kept out of the table.
    hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/round.json" \
      -n tallyday "$ours" -n floor "$theirs" >/dev/null 2>"$work/hyperfine.err" ||
      { cat "$work/hyperfine.err" >&2; exit 1; }
    local line
    line=$(jq -r '[.results[0].median, .results[1].median] |
      "\(.[0] * 1000) \(.[1] * 1000) \(.[0] / .[1])"' "$work/round.json")
    read -r mine base ratio <<<"$line"
    printf '%s round %d: tallyday %.3f ms, floor %.3f ms, ratio %.3f\n' \
      "$name" "$round" "$mine" "$base" "$ratio"
    ratios+=("$ratio")
  done
  printf '%s\n' "${ratios[@]}" | sort -g |
    awk -v name="$name" '{ r[NR] = $1 } END {
      m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "%s: median ratio %.3f of %d rounds\n", name, m, NR }'
}

for shape in "small 1000 23 floor-durable" "big 20000 2000 floor-durable-big"; do
  set -- $shape
  mine="$work/tallyday-$1"
  log=$(build/bench/bench/make_bench_board "$mine" pcboard 10240 "$2" "$3")
  bash "$floor/mkboard.sh" "$work/floor-$1" 10K "$2" "$3"
  compare "$1 board ($2 users, $3 callers) against $4" "$program $mine $log" \
    "$root/$floor/$4 $work/floor-$1"
done
