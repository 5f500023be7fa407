#!/usr/bin/env bash
# Packs the Windows build into kovra-<version>-win64.zip: kovra.exe, Trovix.dll, the framework's
# DLLs, kovractl.exe where the tree builds it, the help text (kovra-help.html) and README.txt in one folder
# kovra-<version>/. Nothing else is needed on a clean 64-bit Windows 7 or later: every module
# imports only the system's DLLs and ours (scripts/build-windows.sh checks that).
# Usage: scripts/package-windows.sh [windows-build-folder] [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
win=$(realpath "${1:-build-windows}")
out=$(realpath "${2:-.}")
version=$(sed -n 's/^project(kovra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
name=kovra-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"

for file in kovra.exe Trovix.dll kovra-afx.dll kovra-win32.dll; do
  [[ -f $win/bin/$file ]] || { echo "missing $win/bin/$file: run scripts/build-windows.sh" >&2; exit 1; }
  cp "$win/bin/$file" "$stage/$name/"
done
[[ -f $win/bin/kovractl.exe ]] && cp "$win/bin/kovractl.exe" "$stage/$name/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name"/*.exe "$stage/$name"/*.dll

# The help text the program shows on Windows, as the page it is written as: the raw strings of
# res/Help.cpp without the part for other systems.
{
  echo '<!DOCTYPE html>'
  echo '<html><head><meta charset="utf-8"><title>kovra — Help</title></head><body>'
  sed '/^#else/,/^#endif/d' res/Help.cpp | sed -n '/R"html(/,/)html"/p' | sed 's/.*R"html(//; s/)html".*//'
  echo '</body></html>'
} > "$stage/$name/kovra-help.html"

# What a user unpacking the zip reads first, with Windows line ends.
sed 's/$/\r/' > "$stage/$name/README.txt" <<EOF
kovra $version for 64-bit Windows (7 or later)

kovra.exe     the window: the QK6120's readings, flags, battery and version, polled every
              300 ms; "Открыть" turns an Intel HEX build into the device's COD image.
              Its Help button, or kovra-help.html, says how to use it.
kovra.exe --service
              shows "Тест", "Запись" and "Выход" as well: "Запись" writes a COD image into
              the device on the chosen port.
kovractl.exe  the same from a command prompt, a script or a production line:
                kovractl convert fw.hex
                kovractl status --port Com2
                kovractl write fw.cod --port Com2 --journal line.log
              "kovractl --help" lists every command and exit code.

Com1 to Com4 are the computer's COM1 to COM4; a USB serial adapter gets a number in the Device
Manager ("Ports (COM & LPT)"). The chosen port is kept in %APPDATA%\\kovra.INI.
Unpack the folder anywhere; it needs no other DLL than the system's and its own.
EOF

zip_file=$out/$name-win64.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr9 "$zip_file" "$name")
echo "$zip_file"
unzip -l "$zip_file"
