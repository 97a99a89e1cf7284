#!/usr/bin/env bash
# The multi-node stress and crash tests at a larger size than CI runs them: NODES nodes sharing
# one home, each running the release program after every one of its CALLS calls while a reader
# opens the bulletin, on both board kinds; then the crash test with CALLS killed runs per node.
# Usage: bash bench/stress.sh [nodes] [calls]   (CI runs 16 and 40; try 64 200)
set -euo pipefail
cd "$(dirname "$0")/.."
nodes=${1:-64}
calls=${2:-200}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target tallyday_tests
TALLYDAY_STRESS_NODES=$nodes TALLYDAY_STRESS_CALLS=$calls TALLYDAY_CRASH_RUNS=$calls \
  build/release/tests/tallyday_tests --gtest_filter='Boards/StressTest.*:Boards/CrashTest.*'
