#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and runs each one, all at
# once, for the given number of seconds on its corpus in fuzz/corpus/<target>. New inputs that
# widen coverage go to build/fuzz/corpus/<target>, not into the repository; a finding is written
# to build/fuzz/findings/<target>/ and fails the script. Installs what a fresh Debian machine
# lacks. Usage: bash tools/fuzz.sh [seconds-per-target]   (default 8; a long run: 600 or more)
#
# bash tools/fuzz.sh --coverage builds the targets with source-based coverage instead (in
# build/fuzz-coverage), runs each one once over its corpus in fuzz/corpus/<target>, and prints the
# line and branch coverage of each file of src/ that the targets build; the lines no input reached
# go to build/fuzz-coverage/uncovered.txt, a browsable report to build/fuzz-coverage/html/.
set -euo pipefail
cd "$(dirname "$0")/.."
coverage=0
if [ "${1:-}" = "--coverage" ]; then
  coverage=1
  shift
fi
seconds=${1:-8}
# TALLYDAY_JOBS: how many builds and targets run at once; the machine's cores by default.
jobs=${TALLYDAY_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${FUZZ_BUILD_DIR:-build/fuzz}
targets=(config pcboard_log wildcat_log exclusion pcboard_users daily_database bulletin run history
  positions call_ends view command_lines number_text date_line day_change report)

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v clang++ >/dev/null || need+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
  need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  source tools/install_packages.sh
  install_packages "${need[@]}"
fi

if [ "$coverage" -eq 1 ]; then
  if ! command -v llvm-profdata >/dev/null || ! command -v llvm-cov >/dev/null; then
    source tools/install_packages.sh
    install_packages llvm
  fi
  build=${FUZZ_COVERAGE_DIR:-build/fuzz-coverage}
  echo "== building the fuzz targets with coverage in $build"
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLYDAY_FUZZ=ON -DTALLYDAY_FUZZ_COVERAGE=ON -DTALLYDAY_TESTS=OFF -DTALLYDAY_STATIC=OFF \
    >/dev/null
  cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
  rm -rf "$build/profiles"
  mkdir -p "$build/profiles"
  objects=()
  for target in "${targets[@]}"; do
    # -runs=0: each input of the corpus once, and no fuzzing; each whole, however long.
    LLVM_PROFILE_FILE="$build/profiles/$target.profraw" "$build/fuzz/fuzz_$target" -runs=0 \
      -rss_limit_mb=2048 "fuzz/corpus/$target" >"$build/profiles/$target.log" 2>&1 ||
      { echo "$target: an input of its corpus fails, see $build/profiles/$target.log" >&2; exit 1; }
    objects+=(-object "$build/fuzz/fuzz_$target")
  done
  llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/all.profdata"
  # The files the targets build; a system's other platform files are not among them.
  mapfile -t sources < <(find src \( -name '*.cpp' -o -name '*.h' \) ! -name '*_windows.*' | sort)
  report=(-instr-profile "$build/profiles/all.profdata" "${objects[@]:1}")
  # Each target's entry point has the same name and other code: llvm-cov warns of it, and it is
  # not in src/.
  quiet() { "$@" 2> >(grep -v "functions have mismatched data" >&2); }
  echo "== line and branch coverage of src/ from the corpora in fuzz/corpus"
  quiet llvm-cov report -use-color=false "${report[@]}" --show-region-summary=false --show-branch-summary=true \
    --show-functions=false "${sources[@]}" | sed "s|$PWD/||"
  quiet llvm-cov show -use-color=false "${report[@]}" -format=text "${sources[@]}" |
    awk -v root="$PWD/" '
      /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(root, "", file); next }
      match($0, /^ *[0-9]+\| *0\|/) {
        split($0, parts, "|"); gsub(/ /, "", parts[1])
        text = substr($0, RLENGTH + 1)
        print file ":" parts[1] ":" text
      }' >"$build/uncovered.txt"
  quiet llvm-cov show -use-color=false "${report[@]}" -format=html -output-dir="$build/html" "${sources[@]}"
  echo "== lines no input reached: $build/uncovered.txt ($(wc -l <"$build/uncovered.txt")); report: $build/html/index.html"
  exit 0
fi

echo "== building the fuzz targets in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLYDAY_FUZZ=ON -DTALLYDAY_TESTS=OFF -DTALLYDAY_STATIC=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

echo "== fuzzing each target for $seconds s, $jobs at a time"
# Each target's status, in the targets' order, as its run ends; at most $jobs run at once.
statuses=()
pids=()
finish_started() {
  local i
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then statuses+=(0); else statuses+=($?); fi
  done
  pids=()
}
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # -timeout: an input that takes this long is a hang; -max_len reaches past the logs' 8 KiB
  # blocks. The corpus in the repository is read, the one in the build folder grows.
  timeout $((seconds + 120)) "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs" ]; then finish_started; fi
done
finish_started

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=${statuses[$i]}
  log="$build/findings/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  corpus=$(find "$build/corpus/$target" "fuzz/corpus/$target" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} runs, corpus $corpus, no finding"
  else
    echo "$target: FINDING (status $status), see $log and $build/findings/$target/"
    grep -a -m 5 -E 'broken|ERROR|runtime error|unexpected' "$log" || true
    failed=1
  fi
done
exit $failed
