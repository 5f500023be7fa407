#!/usr/bin/env bash
# Builds the benchmarks in an optimised build folder of their own and runs them.
# Usage: bench/run.sh [rounds]   (default 11 interleaved rounds for the conversions)
#   BENCH_DIR: the folder the conversions work in (default: /dev/shm when it can be written, so
#     that a shared disk's flush latency does not drown the converters' own work; a disk folder
#     measures that latency too). POLL_ROTATIONS sets the poll ticks' rotations (default 40); the
#     firmware write, over half a minute each, runs WRITE_RUNS times (default 1).
# When the build has kovractl, "kovractl convert" is timed beside the others.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
rounds=${1:-11}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRA_BENCH=ON -DKOVRA_TESTS=OFF >/dev/null
targets=(hexconv_bench hexconv_floor hexconv_convert cod_bench poll_tick_bench write_bench kovractl_bench)
if cmake --build "$build" --target help | grep -q '^kovractl:'; then
    targets+=(kovractl)
fi
cmake --build "$build" -j2 --target "${targets[@]}"

if [[ -z ${BENCH_DIR:-} ]]; then
    if [[ -w /dev/shm ]]; then BENCH_DIR=/dev/shm; else BENCH_DIR=${TMPDIR:-/tmp}; fi
fi
work=$(mktemp -d "$BENCH_DIR/kovra-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=$work/rows.txt

if [[ -x $build/bin/kovractl ]]; then export KOVRACTL=$build/bin/kovractl; fi
"$build/bin/hexconv_bench" "$rounds" "$work/hexconv" >"$rows"
"$build/bin/cod_bench" "$rounds" "$work/cod" >>"$rows"

echo
echo "HEX -> BIN (-> COD): $rounds interleaved rounds in $BENCH_DIR ($(stat -f -c %T "$work") file system)," \
     "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "milliseconds; x floor: to the floor of the same kind (in-process or whole process); x objcopy: to the objcopy process"
awk -F'|' '
    function goal(z, a, b, bound,    key) {
        key = z SUBSEP a SUBSEP b
        if (!(key in ratioMed)) return
        printf "\n           %-40s %5.2f [%.2f..%.2f]  %s", a " / " b, ratioMed[key], ratioLo[key], ratioHi[key], bound
    }
    $1 == "row" {
        n++; kind[n] = $2; tool[n] = $3; size[n] = $4; lo[n] = $5; med[n] = $6; hi[n] = $7; cmd[n] = $8
        if ($3 == "floor") floorIn[$4] = $6
        if ($3 == "floor program") floorProc[$4] = $6
        if ($3 == "objcopy") objcopy[$4] = $6
        if (!($4 in seen)) { seen[$4] = 1; sizes[++ns] = $4 }
    }
    $1 == "ratio" { key = $2 SUBSEP $3 SUBSEP $4; ratioLo[key] = $5; ratioMed[key] = $6; ratioHi[key] = $7 }
    $1 == "memory" { memory = sprintf("peak memory, %s conversion and COD (convert program): %d KiB before, %d KiB peak: %+d KiB over the %d KiB image", $2, $3, $4, $4 - $3 - $5, $5) }
    END {
        printf "%-7s %-10s %9s %9s %9s %8s %9s  %s\n", "size", "kind", "median", "min", "max", "x floor", "x objcopy", "tool"
        for (s = 1; s <= ns; s++) {
            for (i = 1; i <= n; i++) {
                if (size[i] != sizes[s]) continue
                f = kind[i] == "process" ? floorProc[size[i]] : floorIn[size[i]]
                printf "%-7s %-10s %9.2f %9.2f %9.2f %8.2f %9.2f  %s\n", size[i], kind[i], med[i], lo[i], hi[i], med[i] / f, med[i] / objcopy[size[i]], tool[i]
            }
        }
        print ""
        print "goals: each the median of the ratios taken round by round [min..max]"
        for (s = 1; s <= ns; s++) {
            z = sizes[s]
            printf "  %-7s", z
            goal(z, "Convert", "floor", "<= 1.3")
            goal(z, "convert program", "floor program", "<= 1.3")
            goal(z, "kovractl convert", "floor program", "<= 1.3")
            goal(z, "objcopy", "convert program", z == "1MiB" ? ">= 1.5" : z == "16MiB" ? ">= 3" : "")
            goal(z, "objcopy", "kovractl convert", z == "1MiB" ? ">= 1.5" : z == "16MiB" ? ">= 3" : "")
            goal(z, "Открыть end to end", "Convert beside Открыть", "<= 1.3")
            printf "\n"
        }
        if (memory != "") { print ""; print memory }
        print ""
        print "commands (SOURCE, IMAGE: each tool converts a copy of its own):"
        for (i = 1; i <= n; i++) {
            c = cmd[i]; gsub(/\/[^ ]*\/kovra-bench-[^ ]*\//, "", c)
            if (!(tool[i] in shown)) { shown[tool[i]] = 1; printf "  %s: %s\n", tool[i], c }
        }
    }' "$rows"

echo
"$build/bin/poll_tick_bench" "${POLL_ROTATIONS:-40}"
echo
"$build/bin/write_bench" "${WRITE_RUNS:-1}"
echo
WRITE_RUNS="${WRITE_RUNS:-1}" "$build/bin/kovractl_bench" "$rounds"
