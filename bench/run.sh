#!/usr/bin/env bash
# Builds the benchmarks in an optimised build folder of their own and runs them.
# Usage: bench/run.sh [repeats]   (default 7; the firmware write, over half a minute each, runs
# WRITE_RUNS times, default 1)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_BENCH=ON -DKOVRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target hexconv_bench write_bench
"$build/bin/hexconv_bench" "${1:-7}"
"$build/bin/write_bench" "${WRITE_RUNS:-1}"
