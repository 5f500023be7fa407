#!/usr/bin/env bash
# clang-format and clang-tidy (bugprone, performance) over the sources; exits non-zero on the
# first finding. Uses the compile commands of the build folder given (default: build); the Windows
# sources are left to the cross-build, whose headers this machine's clang does not have.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || scripts/build.sh "$build"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/fuzz/corpus')
clang-format --dry-run -Werror "${sources[@]}"

mapfile -t units < <(git ls-files '*.cpp' | grep -E '^(app|cli|device|image|hexconv|res|platform|tools)/' | grep -vE 'Win32|/win32/')
printf '%s\n' "${units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2>/dev/null
