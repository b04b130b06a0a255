#!/usr/bin/env bash
# Builds the library and runs the demo application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_TESTS=OFF >/dev/null
cmake --build build/demo --target vyn_demo
build/demo/examples/demo/vyn_demo "$@"
