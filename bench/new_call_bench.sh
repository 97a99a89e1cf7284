#!/usr/bin/env bash
# Times the run of every call that adds one: a board of 1,000 users and 23 callers of the day
# whose log has a position, and one more call of a caller new to the day. Before each run
# TALLYDAY.DAT and TALLYDAY.POS are put back as the run found them, so that every run adds the
# call: it writes TALLYDAY.POS in place, the database's new record, the bulletin beside the old one
# and its folder, four flushes. A round is one hyperfine run of the program and of the floor's
# (../shared/floor) floor-durable-pos (the same four flushes) and floor-durable (three);
# printed: each round's ratios of the medians, and the median of the rounds.
# Usage: bash bench/new_call_bench.sh [ROUNDS [RUNS]]   (defaults 5 and 100)
#   TALLYDAY=path   time that program instead of the one built here
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
runs=${2:-100}
source bench/floor_setup.sh floor-durable floor-durable-pos

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
board="$work/tallyday"
log=$(build/bench/bench/make_bench_board "$board" pcboard 10240 1000 23)
"$program" "$board" "$log" >/dev/null  # counts the log's call and makes TALLYDAY.POS
"$program" "$board" "$log" >/dev/null  # the file in its slots from now on
build/bench/bench/make_bench_gap "$log" pcboard 1 0
cp "$board/TALLYDAY.DAT" "$board/DAT.saved"
cp "$board/TALLYDAY.POS" "$board/POS.saved"
"$program" "$board" "$log" | grep -a -q "Searching" || { echo "the run adds no call" >&2; exit 1; }
bash "$floor/mkboard.sh" "$work/floor" 10K 1000 23 >/dev/null

ratios=()
for ((round = 1; round <= rounds; ++round)); do
  hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/round.json" \
    --prepare "sh -c 'cp $board/DAT.saved $board/TALLYDAY.DAT && cp $board/POS.saved $board/TALLYDAY.POS'" \
    -n tallyday "$program $board $log" \
    -n floor-durable-pos "$root/$floor/floor-durable-pos $work/floor" \
    -n floor-durable "$root/$floor/floor-durable $work/floor" >/dev/null 2>"$work/hyperfine.err" ||
    { cat "$work/hyperfine.err" >&2; exit 1; }
  line=$(jq -r '[.results[0].median, .results[1].median, .results[2].median] |
    "\(.[0] * 1000) \(.[1] * 1000) \(.[2] * 1000) \(.[0] / .[1]) \(.[0] / .[2])"' "$work/round.json")
  read -r mine pos durable overPos overDurable <<<"$line"
  printf 'round %d: tallyday %.3f ms, floor-durable-pos %.3f ms, floor-durable %.3f ms, ratios %.3f and %.3f\n' \
    "$round" "$mine" "$pos" "$durable" "$overPos" "$overDurable"
  ratios+=("$overPos $overDurable")
done
median() { sort -g | awk '{ r[NR] = $1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'; }
overPos=$(printf '%s\n' "${ratios[@]}" | cut -d' ' -f1 | median)
overDurable=$(printf '%s\n' "${ratios[@]}" | cut -d' ' -f2 | median)
printf 'new call: median ratio %.3f of floor-durable-pos, %.3f of floor-durable, %d rounds\n' \
  "$overPos" "$overDurable" "$rounds"
