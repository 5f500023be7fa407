#!/usr/bin/env bash
# The demo: kovra fed by the device model, no hardware needed.
#
#   scripts/run.sh [--screenshot [SECONDS]]
#
# Sets up and builds, starts qk6120-sim on a pseudo-terminal with drifting readings, points
# kovra's "Com2" at it through a profile folder of the demo's own (build/demo-config/kovra.INI;
# the user's ~/.config/kovra.INI is never touched) and starts kovra. Without a display
# ($DISPLAY and $WAYLAND_DISPLAY unset), or with --screenshot, the window runs off screen for a
# few seconds (default 5) and a picture of it is saved as build/demo/kovra-demo.png. The model
# stops when kovra ends.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOVRA_BUILD:-$root/build}

headless=0
seconds=5
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot)
      headless=1
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then
        seconds=$2
        shift
      fi
      ;;
    -h|--help)
      sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "run.sh: unknown option $1" >&2
      exit 2
      ;;
  esac
  shift
done

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build"

work=$(mktemp -d "${TMPDIR:-/tmp}/kovra-demo.XXXXXX")
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The device: readings near room and body temperature, a battery at about 4.2 V, flags 1 and 3
# on, and a version text in Russian, which the device sends in Windows-1251.
link="$work/qk6120"
"$build/bin/qk6120-sim" --link "$link" --animate \
  --readings 21.4,36.6,-5.2,101.3 --flags 0xA0 --battery 860 --version "в2.1" \
  >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
  [ -s "$work/sim.out" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "run.sh: the device model did not start:" >&2
    cat "$work/sim.err" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$work/sim.out" ] || { echo "run.sh: the device model did not answer" >&2; exit 1; }
echo "device model on $(head -n1 "$work/sim.out") (linked as $link)"

# kovra's profile for the demo: "Com2" is the model's line, and Com2 is the chosen port.
config="$build/demo-config"
mkdir -p "$config"
printf '[PORTS]\nCom2=%s\n\n[DATA]\nkovra_port=1\n' "$link" >"$config/kovra.INI"
export XDG_CONFIG_HOME="$config"

if [ "$headless" -eq 1 ]; then
  mkdir -p "$build/demo"
  shot="$build/demo/kovra-demo.png"
  echo "no display: running the window off screen for ${seconds} s"
  QT_QPA_PLATFORM=offscreen "$build/bin/kovra-screenshot" "$shot" "$seconds" >/dev/null
  echo "screenshot of the live window: $shot"
else
  "$build/bin/kovra"
fi
