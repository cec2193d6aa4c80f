#!/bin/sh
# Installs the 32-bit ARM (arm-linux-gnueabihf) build and test tools, when missing:
# Debian's cross compilers, the armhf builds of the dependencies (multiarch) and
# qemu-user to run the tests. Called by scripts/setup.sh.
set -eu
cd "$(dirname "$0")/.."
. scripts/apt_install.sh

# The cross compilers of crossbuild-essential-armhf; the build needs nothing else of
# it (its dpkg-cross part is for building Debian packages).
# BoringSSL's development package cannot be installed for two architectures at once;
# its headers serve every architecture, so the host's android-libboringssl-dev (from
# scripts/setup.sh) gives them and the armhf library comes from android-libboringssl.
packages="gcc-arm-linux-gnueabihf g++-arm-linux-gnueabihf qemu-user \
android-liblog-dev:armhf android-libboringssl:armhf libgtest-dev:armhf libgmock-dev:armhf"

if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/setup-armhf.sh: run as root to add the armhf architecture" >&2
    exit 1
  fi
  echo "Adding the armhf architecture"
  dpkg --add-architecture armhf
fi

# shellcheck disable=SC2086
kora_apt_install $packages
