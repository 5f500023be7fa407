#!/usr/bin/env bash
# Builds kovra into the given folder (default: build). Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
