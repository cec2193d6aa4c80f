#!/bin/sh
# Builds the library and the examples, and runs them on a device folder in the build
# tree: a model through an inference session, then through the SDK facade (from
# objects and from a JSON options document).
# Usage: scripts/example.sh [model file]  (the SDK run reads it; by default an empty
# stand-in model in the device folder)
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host

build=build/host
cmake --preset host
cmake --build --preset host --target run_session run_sdk

device="$PWD/$build/examples/device"
export KORA_DEVICE_ROOT="$device/root" LD_LIBRARY_PATH="$device/loader"
echo "== An inference session"
"$build/examples/run_session" "$@"
echo "== The SDK facade"
# The SDK reads the model file, which lies in the device folder.
"$build/examples/run_sdk" "${1:-$KORA_DEVICE_ROOT/data/models/mobilenet_v2.tflite}"
