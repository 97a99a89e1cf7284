#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and runs each one, all at
# once, for the given number of seconds on its corpus in fuzz/corpus/<target>. New inputs that
# widen coverage go to build/fuzz/corpus/<target>, not into the repository; a finding is written
# to build/fuzz/findings/<target>/ and fails the script. Installs what a fresh Debian machine
# lacks. Usage: bash tools/fuzz.sh [seconds-per-target]   (default 8; a long run: 600 or more)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-8}
build=${FUZZ_BUILD_DIR:-build/fuzz}
targets=(config pcboard_log wildcat_log exclusion pcboard_users daily_database bulletin run history positions)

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

echo "== building the fuzz targets in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLYDAY_FUZZ=ON -DTALLYDAY_TESTS=OFF -DTALLYDAY_STATIC=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

echo "== fuzzing each target for $seconds s"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # -timeout: an input that takes this long is a hang; -max_len reaches past the logs' 8 KiB
  # blocks. The corpus in the repository is read, the one in the build folder grows.
  timeout $((seconds + 120)) "$build/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then status=0; else status=$?; fi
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
