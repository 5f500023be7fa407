#!/usr/bin/env bash
# CI: builds the Debian package, checks it with lintian, installs it with apt-get and tries the
# installed programs as a user would: from a folder of their own, with a clean environment and
# the build tree moved out of reach. Then removes the package again (and a kovra package that was
# installed before it).
#
#   scripts/ci-package.sh
#
# Checked: no lintian error; no RPATH, no RUNPATH outside $ORIGIN and no path of this checkout
# in any installed file; kovractl --version and convert give what the build tree's kovractl
# gives (when the package has kovractl); kovra runs two seconds off screen against qk6120-sim and
# polls it; the desktop entry, the metainfo and the manual pages validate; the bash completion
# completes kovractl's commands.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOVRA_PACKAGE_BUILD:-$root/build-package}
began=$SECONDS

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
remove_kovra() {
  if dpkg-query -W -f='${Status}' kovra 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq kovra >/dev/null
  fi
}
fail() {
  echo "ci-package: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kovra-package.XXXXXX")
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  [ -d "$build.aside" ] && mv "$build.aside" "$build"
  remove_kovra || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- Build and look at the package ---------------------------------------------------------
deb=$("$root/scripts/package.sh" "$work/deb" | tail -n1)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

apt_install lintian desktop-file-utils appstream man-db bash-completion binutils
echo "--- lintian"
lintian_status=0
lintian --fail-on error --info "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$work/lintian.txt" || echo "no tags"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

# A small HEX image for the conversion: 4 bytes at 0x0000, then the end record.
mkdir -p "$work/built" "$work/installed"
printf ':0400000001020304F2\n:00000001FF\n' | tee "$work/built/tiny.hex" >"$work/installed/tiny.hex"
kovractl_in_build=0
if [ -x "$build/bin/kovractl" ]; then
  kovractl_in_build=1
  "$build/bin/kovractl" --version >"$work/built/version.txt"
  (cd "$work/built" && "$build/bin/kovractl" convert tiny.hex)
fi

# --- Install it, and move the build tree out of reach ----------------------------------------
remove_kovra
(cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$(basename "$deb")" >/dev/null)
mv "$build" "$build.aside"
run() {
  (cd "$work/run" && exec env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 "$@")
}
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/home"

echo "--- installed files"
while IFS= read -r file; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  case "$file" in
    *.gz) content() { gzip -dc "$file"; } ;;
    *) content() { cat "$file"; } ;;
  esac
  if content | grep -aqF "$root"; then
    fail "$file holds the build machine's path $root"
  fi
  if [ "$(head -c4 "$file" | od -An -tx1 | tr -d ' \n')" = "7f454c46" ]; then
    dynamic=$(readelf -d "$file")
    if grep -q '(RPATH)' <<<"$dynamic"; then
      fail "$file has an RPATH"
    fi
    runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    for entry in ${runpath//:/ }; do
      case "$entry" in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *) fail "$file: RUNPATH entry $entry is not relative to \$ORIGIN" ;;
      esac
    done
    echo "$file: RUNPATH ${runpath:-none}"
  fi
done < <(dpkg -L kovra)

if [ -x /usr/bin/kovractl ]; then
  echo "--- kovractl"
  run /usr/bin/kovractl --version | tee "$work/installed/version.txt"
  (cd "$work/installed" && env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 /usr/bin/kovractl convert tiny.hex)
  for f in tiny.bin tiny.cod; do
    [ -s "$work/installed/$f" ] || fail "kovractl convert made no $f"
  done
  if [ "$kovractl_in_build" -eq 1 ]; then
    cmp "$work/built/version.txt" "$work/installed/version.txt" || fail "kovractl --version differs from the build tree's"
    cmp "$work/built/tiny.bin" "$work/installed/tiny.bin" || fail "the installed kovractl's BIN differs"
    cmp "$work/built/tiny.cod" "$work/installed/tiny.cod" || fail "the installed kovractl's COD differs"
  fi
  echo "kovractl convert: tiny.bin and tiny.cod as the build tree makes them"
else
  echo "--- kovractl: not in this package"
fi

echo "--- kovra against qk6120-sim"
link="$work/qk6120"
# Not through run: a function in the background is a shell of its own, and $! would be that shell
# instead of the model, which the kill at the end would then miss. Here the subshell becomes the model.
(cd "$work/run" && exec env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 \
  /usr/bin/qk6120-sim --link "$link" --log "$work/sim.log") >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
  [ -s "$work/sim.out" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.err" >&2; fail "qk6120-sim did not start"; }
  sleep 0.1
done
[ -s "$work/sim.out" ] || fail "qk6120-sim did not answer"
mkdir -p "$work/config"
printf '[PORTS]\nCom2=%s\n\n[DATA]\nkovra_port=1\n' "$link" >"$work/config/kovra.INI"
status=0
run QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/home" \
  timeout 2 /usr/bin/kovra 2>"$work/kovra.err" || status=$?
# timeout's 124: kovra was still running after two seconds, as a window does.
[ "$status" -eq 124 ] || { cat "$work/kovra.err" >&2; fail "kovra ended after less than 2 s with status $status"; }
kill -TERM "$sim_pid"
wait "$sim_pid" || true
pgrep -f -- "--link $link" >/dev/null && fail "qk6120-sim is still running after it was stopped"
sim_pid=""
for query in 74:t 6C:l; do
  grep -q " rx  ${query%%:*} " "$work/sim.log" || fail "kovra never sent \"${query#*:}\" to the device"
done
echo "kovra polled the device: $(grep -c ' rx ' "$work/sim.log") bytes sent, $(grep -c ' tx ' "$work/sim.log") received"

echo "--- desktop entry, metainfo, manual pages, completion"
desktop-file-validate /usr/share/applications/io.github.kovra.kovra.desktop
[ -s /usr/share/icons/hicolor/scalable/apps/kovra.svg ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  png=/usr/share/icons/hicolor/${size}x${size}/apps/kovra.png
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size-pixel PNG: $(file "$png")"
done
echo "icons: the scalable drawing and its PNGs at 16 to 256 pixels"
appstreamcli validate --no-net /usr/share/metainfo/io.github.kovra.kovra.metainfo.xml
for page in kovra kovractl qk6120-sim; do
  warnings=$(MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  run man -w "$page" >/dev/null || fail "man does not find $page"
done
echo "manual pages: kovra(1), kovractl(1), qk6120-sim(1) render without warnings"
# The example of qk6120-sim(1), pasted into a shell as a reader would, makes the profile it shows.
example=$(LC_ALL=C MANWIDTH=200 man -l /usr/share/man/man1/qk6120-sim.1.gz 2>/dev/null | grep -m1 "printf '\[PORTS\]" |
  sed -e 's/^ *//' -e "s|/tmp/demo-config|$work/example|")
mkdir -p "$work/example"
sh -c "$example" || fail "the example of qk6120-sim(1) does not run: $example"
printf '[PORTS]\nCom2=/tmp/qk6120\n\n[DATA]\nkovra_port=1\n' | cmp - "$work/example/kovra.INI" ||
  fail "the example of qk6120-sim(1) makes another profile: $(cat "$work/example/kovra.INI")"
echo "qk6120-sim(1): its example makes the profile it describes"
completions=$(run bash -c '
  source /usr/share/bash-completion/bash_completion
  source /usr/share/bash-completion/completions/kovractl
  COMP_WORDS=(kovractl st); COMP_CWORD=1; COMP_LINE="kovractl st"; COMP_POINT=${#COMP_LINE}
  _kovractl kovractl st kovractl
  echo "${COMPREPLY[*]}"')
[ "$completions" = "status" ] || fail "bash completion of \"kovractl st\" gave \"$completions\""
echo "bash completion: kovractl st -> $completions"

# --- Remove it ---------------------------------------------------------------------------------
mv "$build.aside" "$build"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq kovra >/dev/null
[ ! -e /usr/bin/kovra ] || fail "/usr/bin/kovra is still there after apt-get remove"
echo "ci-package: the package builds, installs, works and removes cleanly ($((SECONDS - began)) s)"
