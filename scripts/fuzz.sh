#!/usr/bin/env bash
# Builds the HEX reader's fuzz target (the CMake target hex_reader_fuzz: clang, libFuzzer, ASan,
# UBSan) and runs it for the given number of seconds (default 60). New inputs go to
# $FUZZ_OUT/corpus, crashes to $FUZZ_OUT/findings; the exit status is non-zero when a run found
# something.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${FUZZ_OUT:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/findings"

cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKOVRA_FUZZ=ON -DKOVRA_TESTS=OFF >/dev/null
cmake --build "$out/build" --target hex_reader_fuzz

"$out/build/bin/hex_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$out/findings/" "$out/corpus" "$root/tests/fuzz/corpus"
