#!/bin/sh
# Checks that every file the library opens is close-on-exec: clang-tidy-14's
# android-cloexec-* checks over every source of src/ and platform/ and the headers
# they include from include/, src/ and platform/, with the compile commands of a
# build of the library alone (build/tidy, clang-14). Any finding fails the run.
# Usage: scripts/tidy.sh
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host

start=$(date +%s)
build=build/tidy
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_EXAMPLES=OFF -DKORA_BUILD_BENCHMARKS=OFF -DKORA_INSTALL=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "scripts/tidy.sh: configuring $build failed" >&2; exit 1; }

# The project's own headers by their absolute names, the root's regex characters escaped.
root=$(printf '%s\n' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
# A source that the host build does not compile (platform/android/) takes the compile
# command of its nearest neighbour in the database.
if ! find src platform -name '*.cpp' | sort |
  xargs -P 4 -n 1 clang-tidy-14 -p "$build" --quiet --checks='-*,android-cloexec-*' \
    --warnings-as-errors='*' --header-filter="^$root/(include|src|platform)/"; then
  echo "scripts/tidy.sh: a file is opened without close-on-exec (see above)" >&2
  exit 1
fi
echo "== close-on-exec check: clean in $(($(date +%s) - start)) s"
