#!/usr/bin/env bash
# CI's Windows job: cross-builds kovra for Windows (warnings as errors), runs its tests under Wine
# (scripts/test-windows.sh) and packs the zip. The device model and the Linux reference of the
# conversion come from the Linux build in build/ (built here when the Linux job has not).
# Installs what it needs and is missing, as scripts/setup.sh does for the Linux build: the
# mingw-w64 compiler, Wine, Xvfb, ImageMagick (screenshots), googletest's sources and zip.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all
start=$(date +%s)

bash scripts/setup.sh
packages=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth imagemagick googletest zip python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_WERROR=ON >/dev/null
fi
cmake --build build -j2 --target qk6120-sim open_reference kovractl

scripts/build-windows.sh build-windows
scripts/test-windows.sh build-windows build
scripts/package-windows.sh build-windows build-windows

echo "Windows job: $(( $(date +%s) - start )) s"
