#!/bin/sh
# Installs what the build, the tests and the example need from Debian, when missing.
# Usage: scripts/setup.sh
set -eu

# clang-14, libclang-rt-14-dev and llvm-14 (llvm-symbolizer): the sanitizer build and
# the fuzz targets.
packages="cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev \
android-liblog-dev android-libboringssl-dev nlohmann-json3-dev \
clang-14 libclang-rt-14-dev llvm-14"

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/setup.sh: run as root to install packages" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
