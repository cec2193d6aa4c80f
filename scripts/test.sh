#!/bin/sh
# Builds the library, the stand-in device libraries and the tests, and runs the
# whole test suite. Usage: scripts/test.sh
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/host
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
