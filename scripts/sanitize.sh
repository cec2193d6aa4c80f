#!/bin/sh
# Builds the library, the stand-in device libraries, the tests and the example with
# AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer, using
# clang, and runs the whole test suite on that build; then the same with
# ThreadSanitizer. A sanitizer report ends its test process with an error, so any
# report fails the run. Usage: scripts/sanitize.sh
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh host

# build/sanitize: AddressSanitizer and UndefinedBehaviorSanitizer; build/tsan:
# ThreadSanitizer, which needs a build of its own.
for sanitizer in address thread; do
  start=$(date +%s)
  if [ "$sanitizer" = address ]; then
    build=build/sanitize
    option=KORA_SANITIZE
  else
    build=build/tsan
    option=KORA_SANITIZE_THREADS
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORA_WARNINGS_AS_ERRORS=ON \
    -D$option=ON -DKORA_BUILD_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14
  cmake --build "$build" --parallel 4
  ctest --test-dir "$build" --output-on-failure --parallel 4
  echo "== sanitizers ($sanitizer): built and tested in $(($(date +%s) - start)) s"
done
