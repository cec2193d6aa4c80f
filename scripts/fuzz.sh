#!/bin/sh
# Builds the library with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage (clang), builds the fuzz targets of fuzz/, and runs each of them for a
# bounded time (KORA_FUZZ_SECONDS, 60 by default), four at a time, from the seed
# corpus in the repository. Any crash, leak, sanitizer report or broken promise fails
# the run; the input that caused it is kept in build/fuzz/fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host

start=$(date +%s)
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_WARNINGS_AS_ERRORS=ON \
  -DKORA_BUILD_FUZZERS=ON -DKORA_BUILD_TESTS=OFF -DKORA_BUILD_EXAMPLES=OFF -DKORA_BUILD_BENCHMARKS=OFF \
  -DKORA_FUZZ_SECONDS="${KORA_FUZZ_SECONDS:-60}" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build" --parallel 4
ctest --test-dir "$build" --label-regex fuzz --output-on-failure --parallel 4
echo "== fuzzing: built and run in $(($(date +%s) - start)) s"
