#!/usr/bin/env bash
# Times tallyday-report (release, static) with hyperfine on a busy board's home folder: a history
# of 365 days of 200 callers each (from a pool of 2,000 callers), and 200 callers today.
# `top 10 --days 365` reads all of it and ranks every caller of the year; `chart --days 366` sums
# every day of it as well.
# Usage: bash bench/report_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v hyperfine >/dev/null; then
  source tools/install_packages.sh
  install_packages hyperfine
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYDAY_BENCH=ON \
  -DTALLYDAY_TESTS=OFF >/dev/null
cmake --build build/bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bench/bench/make_bench_history "$work/board" 365 200 2000
ls -l "$work/board/TALLYDAY.HST" | awk '{ print "TALLYDAY.HST:", $5, "bytes" }'
report=build/bench/tallyday-report
hyperfine -N --warmup 20 --runs 200 \
  -n "top 10 --days 365" "$report $work/board top 10 --days 365" \
  -n "top 10 (30 days)" "$report $work/board top 10" \
  -n "top 10 --by uploads --days 365" "$report $work/board top 10 --by uploads --days 365" \
  -n "chart --days 366" "$report $work/board chart --days 366" \
  -n "chart (30 days)" "$report $work/board chart" \
  -n "yesterday" "$report $work/board yesterday" \
  -n "json --days 7" "$report $work/board json --days 7" \
  --export-markdown "$work/report.md" >/dev/null
cat "$work/report.md"
