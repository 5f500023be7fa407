#!/usr/bin/env bash
# Installs the Debian packages kovra needs to build, run and test. Does nothing when they are
# all present, so it is cheap to run before every build.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev        # Qt 6 Widgets
  libgtest-dev libgmock-dev     # tests
  fonts-dejavu-core             # a sans font with Cyrillic letters
  xvfb xauth                    # a display for headless runs
  clang libclang-rt-dev         # the fuzz target (libFuzzer)
  srecord binutils              # benchmark peers: srec_cat, objcopy
  librsvg2-bin                  # rsvg-convert: the desktop icons from their SVG
  libssl-dev                    # SHA-256 of an image in kovractl's journal (libcrypto)
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
