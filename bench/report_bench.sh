#!/usr/bin/env bash
# Times tallyday-report and the day's first run (release, static) with hyperfine.
#
# First a year's board: a history of 365 days of 200 callers each (from a pool of 2,000
# callers), and 200 callers today; `top 10 --days 365` reads all of it and ranks every caller, and
# `chart --days 366` sums every day of it as well.
#
# Then the history at any age: the same work on a busy board's history of 30 days and of 10 years
# (2,000 callers a day from a pool of 20,000: `make_bench_history DIR 3650 2000 20000`, about
# 475 MB), the two in one hyperfine run for each piece of work, in ROUNDS rounds: a busy machine's
# load changes between the two halves of one run. Printed: the median of the rounds' medians of
# each, the median of the rounds' ratios, and the peak resident memory of one run on the 10-year
# board (/usr/bin/time). `last N` reads the history from its end until it has N calls: it runs on
# the two boards without TALLYDAY.DAT (whose 2,000 callers would hold them all), so that its calls
# come from the history. The day's first run
# adds yesterday to the history; before each of its runs the board is put back as it was. `json
# --days 3650` and `top 10 --days 3650` run on the 10-year board alone, `json` for 365 days too, to
# show its time per megabyte of output.
# Usage: bash bench/report_bench.sh [ROUNDS [RUNS]]   (on the big boards; defaults 5 and 20)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
runs=${2:-20}
missing=()
for tool in hyperfine jq; do
  command -v $tool >/dev/null || missing+=($tool)
done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${missing[@]}"
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_BENCH=ON \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make=build/bench/bench/make_bench_history
report=build/bench/tallyday-report
run=build/bench/tallyday
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== a year's board"
$make "$work/board" 365 200 2000
ls -l "$work/board/TALLYDAY.HST" | awk '{ print "TALLYDAY.HST:", $5, "bytes" }'
hyperfine -N --warmup 20 --runs 200 \
  -n "top 10 --days 365" "$report $work/board top 10 --days 365" \
  -n "top 10 (30 days)" "$report $work/board top 10" \
  -n "top 10 --by uploads --days 365" "$report $work/board top 10 --by uploads --days 365" \
  -n "chart --days 366" "$report $work/board chart --days 366" \
  -n "chart (30 days)" "$report $work/board chart" \
  -n "yesterday" "$report $work/board yesterday" \
  -n "json --days 7" "$report $work/board json --days 7" \
  -n "last 999 (today's 200, 4 days of the history's)" "$report $work/board last 999" \
  --export-markdown "$work/report.md" >/dev/null
cat "$work/report.md"
rm -rf "$work/board"

echo
echo "== the history at any age: a busy board's 30 days and 10 years"
for days in 30 3650; do
  $make "$work/r$days" $days 2000 20000
  log=$($make "$work/d$days" $days 2000 20000 day-change)
  cp "$work/d$days/TALLYDAY.DAT" "$work/d$days/DAT.ORIG"
  stat -c %s "$work/d$days/TALLYDAY.HST" >"$work/d$days/HST.SIZE"
done
ls -l "$work/r3650/TALLYDAY.HST" | awk '{ print "10-year TALLYDAY.HST:", $5, "bytes" }'
# Puts a day-change board back as it was before its run: yesterday in TALLYDAY.DAT, not in the
# history.
cat >"$work/restore.sh" <<'EOF'
cp "$1/DAT.ORIG" "$1/TALLYDAY.DAT"
truncate -s "$(cat "$1/HST.SIZE")" "$1/TALLYDAY.HST"
EOF
ten_days_ago=$(date -d "-10 days" +%Y-%m-%d)

# Peak resident memory of one run of a command, in MB.
peak() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}
# The medians of the two commands of one hyperfine run, in ms: "30-day 10-year".
medians() {
  jq -r '[.results[0].median, .results[1].median] | map(. * 1000) | "\(.[0]) \(.[1])"' "$1"
}

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

rows=()
pair() {
  local name=$1 target=$2 small=$3 big=$4 prepare_small=${5:-} prepare_big=${6:-}
  local prepares=() smalls=() bigs=() ratios=()
  [ -n "$prepare_small" ] && prepares=(--prepare "$prepare_small" --prepare "$prepare_big")
  for ((round = 1; round <= rounds; ++round)); do
    hyperfine -N --warmup 3 --runs "$runs" "${prepares[@]}" --export-json "$work/pair.json" \
      -n "30 days" "$small" -n "10 years" "$big" >/dev/null 2>"$work/hyperfine.err" ||
      { cat "$work/hyperfine.err" >&2; exit 1; }
    read -r a b <<<"$(medians "$work/pair.json")"
    smalls+=("$a")
    bigs+=("$b")
    ratios+=("$(echo "$b / $a" | bc -l)")
  done
  [ -n "$prepare_big" ] && $prepare_big
  local memory
  memory=$(peak $big)
  rows+=("$(printf '| %s | %s | %s | %s | %s | %s |' "$name" \
    "$(printf '%s\n' "${smalls[@]}" | median)" "$(printf '%s\n' "${bigs[@]}" | median)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" "$memory" "$target")")
}

pair "The day's first run (adds yesterday to the history)" "≤ 1.25 ×, ≤ 16 MB" \
  "$run $work/d30 $work/d30/CALLER" "$run $work/d3650 $work/d3650/CALLER" \
  "bash $work/restore.sh $work/d30" "bash $work/restore.sh $work/d3650"
pair '`yesterday`' "≤ 1.5 ×, ≤ 16 MB" "$report $work/r30 yesterday" "$report $work/r3650 yesterday"
pair "\`day $ten_days_ago\`" "≤ 1.5 ×, ≤ 16 MB" "$report $work/r30 day $ten_days_ago" \
  "$report $work/r3650 day $ten_days_ago"
pair '`top 10` (30 days)' "≤ 1.5 ×, ≤ 16 MB" "$report $work/r30 top 10" "$report $work/r3650 top 10"
for days in 30 3650; do
  mkdir "$work/l$days"
  ln "$work/r$days/TALLYDAY.HST" "$work/r$days/TALLYDAY.CFG" "$work/l$days/"
done
pair '`last 20` (from the history)' "≤ 1.25 ×, ≤ 16 MB" "$report $work/l30 last 20" \
  "$report $work/l3650 last 20"
pair '`last 999` (from the history)' "≤ 1.25 ×, ≤ 16 MB" "$report $work/l30 last 999" \
  "$report $work/l3650 last 999"
pair '`last 999 --json` (from the history)' "≤ 1.25 ×, ≤ 16 MB" \
  "$report $work/l30 last 999 --json" "$report $work/l3650 last 999 --json"

echo
echo "Medians of $rounds rounds of $runs runs of each:"
echo "| What | 30 days [ms] | 10 years [ms] | ratio | peak RSS, 10 years [MB] | target |"
echo "|---|---:|---:|---:|---:|---|"
printf '%s\n' "${rows[@]}"

echo
echo "| On the 10-year board | median [ms] | output [MB] | ms per MB | peak RSS [MB] | target |"
echo "|---|---:|---:|---:|---:|---|"
# hyperfine's warnings (outliers on a busy machine) are kept out of the table.
once() {
  local json=$1 count=$2
  shift 2
  hyperfine -N --warmup 1 --runs "$count" --export-json "$json" "$@" >/dev/null \
    2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
}
for days in 365 3650; do
  command="$report $work/r3650 json --days $days"
  once "$work/json.json" 3 "$command"
  ms=$(jq -r '.results[0].median * 1000' "$work/json.json")
  mb=$($command | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')
  printf '| `json --days %s` | %.0f | %s | %.2f | %s | ≤ 32 MB, time linear in its output |\n' \
    "$days" "$ms" "$mb" "$(echo "$ms / $mb" | bc -l)" "$(peak $command)"
done
command="$report $work/r3650 top 10 --days 3650"
once "$work/top.json" 5 "$command"
printf '| `top 10 --days 3650` | %.0f | | | %s | ≤ 64 MB |\n' \
  "$(jq -r '.results[0].median * 1000' "$work/top.json")" "$(peak $command)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
