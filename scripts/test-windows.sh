#!/usr/bin/env bash
# Runs the Windows build's tests under Wine, in a throwaway Wine prefix:
#   1. the platform-free test binaries (CTest in the Windows build folder);
#   2. the serial tests on COM2, a link in the prefix to the pseudo-terminal of qk6120-sim (the
#      Linux build's), once per mode of the model: clean, rejecting block 5, silent; then
#      kovractl.exe: convert, decode and verify giving the Linux kovractl's bytes, and status, echo
#      and write on COM2 against the model, clean, rejecting block 5 and silent;
#   3. the window check on Xvfb, in a Wine desktop of its own: the main window shows its title
#      clock, the model's log shows t, l, b, V every 300 ms, the About item of the system menu opens
#      the About box, and Открыть on a HEX file gives the BIN and COD images the Linux build gives;
#      every HEX case of the fuzz corpus is converted by both builds and compared as well.
# Usage: scripts/test-windows.sh [windows-build-folder] [linux-build-folder]
# Wine's own output goes to <windows-build-folder>/wine.log; screenshots to .../window-check/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=$(realpath "${1:-build-windows}")
lin=$(realpath "${2:-build}")
sim=$lin/bin/qk6120-sim
reference=$lin/bin/open_reference
kovractl=$lin/bin/kovractl
for need in "$win/bin/kovra.exe" "$win/bin/serial_tests.exe" "$win/bin/kovractl.exe" "$sim" "$reference" "$kovractl"; do
  [[ -x $need || -f $need ]] || { echo "missing $need: build it first" >&2; exit 1; }
done

export WINEDEBUG=-all
export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/kovra-wine.XXXXXX)
work=$(mktemp -d /tmp/kovra-wincheck.XXXXXX)
wine_log=$win/wine.log
shots=$win/window-check
mkdir -p "$shots"
: > "$wine_log"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k >>"$wine_log" 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "Wine prefix $WINEPREFIX on Xvfb"
# A display of its own from the start: a program that loads USER32 without one waits for it.
display=90
while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 >>"$wine_log" 2>&1 &
pids+=($!)
sleep 1
wineboot -i >>"$wine_log" 2>&1
# Every program of the prefix runs in one Wine desktop: title bars without a window manager, no
# delay at exit, and the window check sees the program's windows.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d kovra /f >>"$wine_log" 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v kovra /d 1024x768 /f >>"$wine_log" 2>&1

step "platform-free tests"
(cd "$win" && ctest --output-on-failure --timeout 300) 2>>"$wine_log"

# start_model LINK ARGS...: the model on a pseudo-terminal linked at LINK; COM2 of the prefix
# points there.
start_model() {
  local link=$1
  shift
  local attempt status
  for attempt in 1 2; do
    "$sim" --link "$link" "$@" >"$work/model.out" 2>&1 &
    model_pid=$!
    pids+=("$model_pid")
    for _ in $(seq 50); do [[ -s $work/model.out && -e $link ]] && break; sleep 0.1; done
    [[ -e $link ]] && break
    # Say what became of it, then try once more.
    if kill -0 "$model_pid" 2>/dev/null; then
      status="still running, no line after 5 s"
      kill "$model_pid" 2>/dev/null || true
      wait "$model_pid" 2>/dev/null || true
    else
      status=0
      wait "$model_pid" 2>/dev/null || status=$?
      status="ended with status $status"
    fi
    echo "the model did not start (attempt $attempt: $status): $(cat "$work/model.out")" >&2
  done
  [[ -e $link ]] || fail "the model did not start"
  ln -sfn "$link" "$WINEPREFIX/dosdevices/com2"
}
stop_model() {
  kill "$model_pid" 2>/dev/null || true
  wait "$model_pid" 2>/dev/null || true
}

step "serial tests on COM2 against the model"
for mode in "CleanModel:" "RejectingModel:--reject-block 5" "SilentModel:--silent"; do
  suite=${mode%%:*}
  # shellcheck disable=SC2086
  start_model "$work/com2" ${mode#*:}
  wine "$win/bin/serial_tests.exe" --gtest_filter="$suite.*" --gtest_brief=1 2>>"$wine_log" || fail "$suite"
  stop_model
done

step "kovractl.exe"
# expect_exit CODE WHAT COMMAND...: runs the command, which must end with CODE.
expect_exit() {
  local want=$1 what=$2
  shift 2
  local got=0
  "$@" >"$work/ctl.out" 2>"$work/ctl.err" || got=$?
  [[ $got == "$want" ]] || fail "$what: exit $got, expected $want: $(cat "$work/ctl.err")"
  echo "$what: exit $got"
}
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
mkdir -p "$work/ctl/w" "$work/ctl/l" "$work/ctl/u"
cp tests/fuzz/corpus/segments.hex "$work/ctl/w/fw.hex"
cp tests/fuzz/corpus/segments.hex "$work/ctl/l/fw.hex"
expect_exit 0 "convert" wine "$win/bin/kovractl.exe" convert "$(winpath "$work/ctl/w/fw.hex")"
"$kovractl" convert "$work/ctl/l/fw.hex" >/dev/null
cmp "$work/ctl/w/fw.bin" "$work/ctl/l/fw.bin" || fail "kovractl convert: BIN differs from the Linux kovractl's"
cmp "$work/ctl/w/fw.cod" "$work/ctl/l/fw.cod" || fail "kovractl convert: COD differs from the Linux kovractl's"
expect_exit 0 "decode" wine "$win/bin/kovractl.exe" decode "$(winpath "$work/ctl/w/fw.cod")"
"$kovractl" decode "$work/ctl/l/fw.cod" >"$work/ctl/l/decoded"
cmp "$work/ctl.out" "$work/ctl/l/decoded" || fail "kovractl decode: stdout differs from the Linux kovractl's"
expect_exit 0 "verify" wine "$win/bin/kovractl.exe" verify "$(winpath "$work/ctl/w/fw.cod")" "$(winpath "$work/ctl/w/fw.hex")"
# A file name outside any ANSI code page's reach passes whole, and the images take it on.
cp tests/fuzz/corpus/segments.hex "$work/ctl/u/прошивка.hex"
LANG=C.UTF-8 expect_exit 0 "convert of a Cyrillic file name" wine "$win/bin/kovractl.exe" convert "$(winpath "$work/ctl/u/прошивка.hex")"
cmp "$work/ctl/u/прошивка.bin" "$work/ctl/l/fw.bin" || fail "kovractl convert of прошивка.hex: BIN differs or is missing"
cmp "$work/ctl/u/прошивка.cod" "$work/ctl/l/fw.cod" || fail "kovractl convert of прошивка.hex: COD differs or is missing"
grep -q 'прошивка.cod' "$work/ctl.out" || fail "kovractl convert: the COD image's name is not printed as written"
printf 'not a HEX file\n' >"$work/ctl/w/bad.hex"
expect_exit 65 "convert of a file that is no HEX" wine "$win/bin/kovractl.exe" convert "$(winpath "$work/ctl/w/bad.hex")"
cod=$(winpath "$work/ctl/w/fw.cod")
start_model "$work/com2" --save-image "$work/ctl/saved"
expect_exit 0 "status" wine "$win/bin/kovractl.exe" status --port Com2
grep -q '^T1 = ' "$work/ctl.out" || fail "status shows no T1: $(cat "$work/ctl.out")"
expect_exit 0 "echo" wine "$win/bin/kovractl.exe" echo --port Com2
expect_exit 0 "write, clean" wine "$win/bin/kovractl.exe" write "$cod" --port Com2
stop_model
[[ -s $work/ctl/saved ]] || fail "the model kept no image of the write"
start_model "$work/com2" --reject-block 5
expect_exit 76 "write, rejected" wine "$win/bin/kovractl.exe" write "$cod" --port Com2
grep -q 'block 5' "$work/ctl.err" "$work/ctl.out" || fail "the rejection does not name block 5: $(cat "$work/ctl.err")"
stop_model
start_model "$work/com2" --silent
expect_exit 69 "write, silent" wine "$win/bin/kovractl.exe" write "$cod" --port Com2
stop_model
ls "$WINEPREFIX"/drive_c/users/*/Temp 2>/dev/null | grep -q '^kovractl-' && fail "kovractl left a scratch folder behind"
[[ $(ls "$work/ctl/w") == $'bad.hex\nfw.bin\nfw.cod\nfw.hex' ]] || fail "stray files beside the images: $(ls "$work/ctl/w")"

step "window check on Xvfb"
start_model "$work/com2" --log "$work/model.log"
mkdir -p "$work/ui" "$work/linux"
cp tests/fuzz/corpus/segments.hex "$work/ui/fw.hex"
cp tests/fuzz/corpus/segments.hex "$work/linux/fw.hex"
wine explorer /desktop=kovra,1024x768 "$win/bin/kovra.exe" >>"$wine_log" 2>&1 &
pids+=($!)
wine "$win/bin/window_check.exe" title 2>>"$wine_log" || fail "title"
sleep 4
import -window root "$shots/main.png"

# The poll: one query per tick, in the order t, l, b, V, ticks 300 ms apart.
awk '$2 == "rx" { print $1, $4 }' "$work/model.log" > "$work/queries"
python3 - "$work/queries" <<'PY' || fail "poll order or period"
import sys
rows = [line.split() for line in open(sys.argv[1])]
chars = "".join(r[1].strip("'") for r in rows)
times = [float(r[0]) for r in rows]
print(f"queries: {chars}")
assert len(chars) >= 12, "fewer than 12 queries in 4 s"
start = chars.index("t")
body = chars[start:]
assert body == ("tlbV" * len(body))[:len(body)], "not t, l, b, V in turn"
gaps = [b - a for a, b in zip(times[start:], times[start + 1:])]
mean = sum(gaps) / len(gaps)
print(f"period: mean {mean * 1000:.0f} ms, from {min(gaps) * 1000:.0f} to {max(gaps) * 1000:.0f} ms")
assert 0.25 <= mean <= 0.40, "the mean period is not about 300 ms"
PY

(sleep 1.2; import -window root "$shots/system-menu.png"; sleep 1.6; import -window root "$shots/about.png") &
shot_pid=$!
wine "$win/bin/window_check.exe" about 2>>"$wine_log" || fail "About"
wait "$shot_pid"

wine "$win/bin/window_check.exe" open "Z:${work//\//\\}\\ui\\fw.hex" 2>>"$wine_log" || fail "Открыть"
"$reference" "$work/linux/fw.hex"
cmp "$work/ui/fw.bin" "$work/linux/fw.bin" || fail "BIN differs from the Linux build's"
cmp "$work/ui/fw.cod" "$work/linux/fw.cod" || fail "COD differs from the Linux build's"
echo "Открыть: BIN and COD byte-identical to the Linux build's"

# Every HEX case of the corpus, each in a fresh process on both sides (the COD key is the first
# of each process's sequence).
for hex in tests/fuzz/corpus/*.hex; do
  name=$(basename "$hex" .hex)
  mkdir -p "$work/cases/$name/w" "$work/cases/$name/l"
  cp "$hex" "$work/cases/$name/w/in.hex"
  cp "$hex" "$work/cases/$name/l/in.hex"
  wine "$win/bin/open_reference.exe" "Z:${work//\//\\}\\cases\\$name\\w\\in.hex" >/dev/null 2>>"$wine_log" || true
  "$reference" "$work/cases/$name/l/in.hex" >/dev/null 2>&1 || true
  for ext in bin cod; do
    w=$work/cases/$name/w/in.$ext
    l=$work/cases/$name/l/in.$ext
    if [[ -e $w || -e $l ]]; then
      cmp -s "$w" "$l" || fail "$name.$ext differs between the builds"
    fi
  done
  echo "case $name: same images ($(ls "$work/cases/$name/l" | tr '\n' ' '))"
done

step "all Windows checks passed"
