#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
cd build
# Most serial tests spend their time waiting on a line paced at 9600 baud, so more of them run
# at once than there are cores.
ctest --output-on-failure --timeout 300 -j6
