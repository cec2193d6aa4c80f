#!/bin/sh
# Installs what the build, the tests and the example need from Debian, when missing.
# Usage: scripts/setup.sh [host]   (host: only what the host build needs; without
# it also the 32-bit ARM cross toolchain, its libraries and the emulator)
set -eu
cd "$(dirname "$0")/.."
. scripts/apt_install.sh

# clang-14, libclang-rt-14-dev and llvm-14 (llvm-symbolizer): the sanitizer build and
# the fuzz targets; clang-tidy-14: the close-on-exec check (scripts/tidy.sh).
packages="cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev \
android-liblog-dev android-libboringssl-dev nlohmann-json3-dev libbenchmark-dev \
clang-14 libclang-rt-14-dev llvm-14 clang-tidy-14"

# shellcheck disable=SC2086
kora_apt_install $packages

if [ "${1:-}" != "host" ]; then
  scripts/setup-armhf.sh
fi
