#!/usr/bin/env bash
# Builds the HEX reader's fuzz target (libFuzzer with ASan and UBSan, straight from clang++) and
# runs it for the given number of seconds (default 60). New inputs go to $FUZZ_OUT/corpus, crashes
# to $FUZZ_OUT/findings; the exit status is non-zero when a run found something.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=${FUZZ_OUT:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/findings"

clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$root/tests/fuzz/hex_reader_fuzz.cpp" "$root/hexconv/HexReader.cpp" \
    -o "$out/hex_reader_fuzz"

"$out/hex_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$out/findings/" "$out/corpus" "$root/tests/fuzz/corpus"
