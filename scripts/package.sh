#!/usr/bin/env bash
# Builds the Debian package kovra_<version>_<arch>.deb.
#
#   scripts/package.sh [OUTDIR]      (default: the repository's top folder)
#
# Installs what is missing with apt-get (through sudo when not root), builds in a folder of its
# own (build-package, or $KOVRA_PACKAGE_BUILD) with Debian's compiler and linker flags
# (dpkg-buildflags: hardening, and the source folder mapped to "." in what the compiler records),
# prefix /usr, tests left out, and lets CPack make the package. Prints the package's path.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root}" && cd "${1:-$root}" && pwd)
build=${KOVRA_PACKAGE_BUILD:-$root/build-package}

"$root/scripts/setup.sh"
# The package build's own tools: the manual pages' renderer, dpkg-shlibdeps (dpkg-dev) and the
# file type probe CPack runs it with.
packages=(scdoc dpkg-dev file gzip python3 librsvg2-bin)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# dpkg-buildflags maps the current folder to "." (-ffile-prefix-map), so it runs from the top.
cd "$root"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# The package's files get the release's time, not the build's: the same tree gives the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/debian/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" \
  -DKOVRA_WERROR=ON \
  -DKOVRA_TESTS=OFF \
  -DKOVRA_REQUIRE_INSTALL_TOOLS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >&2

rm -f "$build"/kovra_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=$(ls "$build"/kovra_*.deb)
if [ "$out" != "$build" ]; then
  cp "$deb" "$out/"
fi
echo "$out/$(basename "$deb")"
