#!/bin/sh
# Builds the library, the stand-in device libraries, the tests and the example, and
# runs the whole test suite: first on the host, followed by the checks of the installed
# library and of the library as a subproject (scripts/consumer.sh), then built for
# 32-bit ARM (arm-linux-gnueabihf) and run under qemu-user.
# Usage: scripts/test.sh [host|armhf]   (without an argument: both, host first)
set -eu
cd "$(dirname "$0")/.."

case "${1:-all}" in
  all) presets="host armhf" ;;
  host | armhf) presets=$1 ;;
  *)
    echo "usage: scripts/test.sh [host|armhf]" >&2
    exit 2
    ;;
esac

if [ "$presets" = host ]; then
  scripts/setup.sh host
else
  scripts/setup.sh
fi

# Presets in CMakePresets.json: build/host and build/armhf, 4 jobs each.
for preset in $presets; do
  start=$(date +%s)
  echo "== $preset: build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  echo "== $preset: tests"
  ctest --preset "$preset"
  if [ "$preset" = host ]; then
    # The library as other projects take it in: installed, and as a subproject.
    scripts/consumer.sh "build/$preset"
  fi
  echo "== $preset: built and tested in $(($(date +%s) - start)) s"
done
