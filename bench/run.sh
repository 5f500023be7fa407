#!/usr/bin/env bash
# Builds the benchmarks in an optimised build folder of their own and runs them.
# Usage: bench/run.sh [repeats]   (default 7; POLL_ROTATIONS sets the poll ticks' rotations,
# default 40; the firmware write, over half a minute each, runs WRITE_RUNS times, default 1)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_BENCH=ON -DKOVRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target hexconv_bench cod_bench poll_tick_bench write_bench kovractl_bench
"$build/bin/hexconv_bench" "${1:-7}"
echo
"$build/bin/cod_bench" "${1:-7}"
echo
"$build/bin/poll_tick_bench" "${POLL_ROTATIONS:-40}"
echo
"$build/bin/write_bench" "${WRITE_RUNS:-1}"
echo
WRITE_RUNS="${WRITE_RUNS:-1}" "$build/bin/kovractl_bench" "${1:-7}"
