#!/bin/sh
# Builds the library and the example, and runs the example on a device folder in
# the build tree. Usage: scripts/example.sh [model path]
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host

build=build/host
cmake --preset host
cmake --build --preset host --target run_session

device="$build/examples/device"
KORA_DEVICE_ROOT="$PWD/$device/root" LD_LIBRARY_PATH="$PWD/$device/loader" \
  "$build/examples/run_session" "$@"
