#!/usr/bin/env bash
# Cross-builds kovra for 64-bit Windows with mingw-w64 into the given folder (default
# build-windows): kovra.exe, Trovix.dll, the framework's DLLs, kovractl.exe where the tree has it,
# and the test binaries, all in <folder>/bin. Then checks that nothing there imports a DLL beyond
# the system's own and ours. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DKOVRA_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j2

# Ours, and what every Windows since 7 carries.
allowed='^(kovra-afx|kovra-win32|Trovix|KERNEL32|USER32|GDI32|COMCTL32|COMDLG32|SHELL32|ADVAPI32|ole32|msvcrt|bcrypt)\.dll$'
status=0
shopt -s nocasematch  # the system spells its DLL names as it likes
for module in "$dir"/bin/*.exe "$dir"/bin/*.dll; do
  while read -r name; do
    if ! [[ $name =~ $allowed ]]; then
      echo "$module imports $name, which a clean Windows does not have" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$module" | awk '/DLL Name:/ {print $3}')
done
exit $status
