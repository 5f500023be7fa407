#!/usr/bin/env bash
# CI's Windows job: cross-builds kovra for Windows (warnings as errors), runs its tests under Wine
# (scripts/test-windows.sh) and packs the zip. The device model and the Linux reference of the
# conversion come from the Linux build in build/ (built here when the Linux job has not).
# Installs nothing: the mingw-w64 compiler, Wine, Xvfb, ImageMagick and googletest's sources are
# expected (Debian: g++-mingw-w64-x86-64-posix wine wine64 xvfb imagemagick googletest zip).
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all
start=$(date +%s)

if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_WERROR=ON >/dev/null
fi
cmake --build build -j2 --target qk6120-sim open_reference kovractl

scripts/build-windows.sh build-windows
scripts/test-windows.sh build-windows build
scripts/package-windows.sh build-windows build-windows

echo "Windows job: $(( $(date +%s) - start )) s"
