#!/bin/sh
# Checks the library as others take it in, from a build made by scripts/test.sh:
# - installed into a temporary prefix, examples/consumer (find_package(kora_vndk) and
#   kora::vndk only) builds against it and its checks pass, and so does the same
#   program built with the flags of pkg-config's kora_vndk.pc, with which every
#   installed header also compiles on its own;
# - taken in through add_subdirectory by the parent project tests/subproject, the
#   library leaves the parent's build type alone (checked with none and with Debug)
#   and registers no test, and the parent's copy of the consumer program builds
#   and passes its checks;
# - none of these programs is built with the library's hardening flags.
# Usage: scripts/consumer.sh [build folder]   (default build/host)
set -eu
cd "$(dirname "$0")/.."

build=${1:-build/host}
work=$(mktemp -d "${TMPDIR:-/tmp}/kora-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "scripts/consumer.sh: $*" >&2
  exit 1
}

# The library's hardening flags are its own: none may reach the commands that build a
# consumer's program (<what> <commands>).
check_own_flags() {
  if printf '%s\n' "$2" |
    grep -Eq -- '-fstack-protector-strong|_FORTIFY_SOURCE|-Werror=format-security|-z,relro|-z,now'; then
    printf '%s\n' "$2" >&2
    fail "$1 is built with the library's hardening flags"
  fi
  echo "ok     $1 is built with its own flags"
}

# Runs a consumer program; its checks go to the output, the library's log lines only
# when it fails.
run_consumer() {
  if ! "$1" 2>"$work/log"; then
    cat "$work/log" >&2
    fail "$1 failed"
  fi
}

echo "== consumer: install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install $build failed"; }

echo "== consumer: find_package(kora_vndk CONFIG) and kora::vndk"
cmake -S examples/consumer -B "$work/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring examples/consumer failed"; }
cmake --build "$work/cmake" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building examples/consumer failed"; }
run_consumer "$work/cmake/kora_consumer"
check_own_flags "the package's consumer" "$(ninja -C "$work/cmake" -t commands kora_consumer)"

echo "== consumer: pkg-config kora_vndk"
pc=$(find "$prefix" -name kora_vndk.pc)
[ -n "$pc" ] || fail "no kora_vndk.pc installed"
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir kora_vndk)
includedir=$(pkg-config --variable=includedir kora_vndk)
check_own_flags "pkg-config's consumer" "$(pkg-config --cflags --libs kora_vndk)"
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/pkg-config-consumer" examples/consumer/consumer.cpp \
  $(pkg-config --cflags --libs kora_vndk) -Wl,-rpath,"$libdir" ||
  fail "building examples/consumer/consumer.cpp with pkg-config's flags failed"
run_consumer "$work/pkg-config-consumer"
# Every installed header on its own, with those flags alone: none may need a header
# that is not installed or a flag that the package does not give.
# shellcheck disable=SC2016
(cd "$includedir" && find kora kora_sdk -name '*.h' | sort) |
  xargs -P "$(nproc)" -I '{}' sh -c 'printf "#include \"%s\"\n" "$1" |
    c++ -std=c++17 -fsyntax-only $2 -x c++ - || { echo "$1 does not compile alone" >&2; exit 255; }' \
    sh '{}' "$(pkg-config --cflags kora_vndk)" ||
  fail "an installed header does not compile on its own"
echo "ok     every installed header compiles on its own"

echo "== consumer: add_subdirectory from a parent project"
for build_type in "" Debug; do
  cmake -S tests/subproject -B "$work/subproject" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "configuring tests/subproject failed"; }
  cached=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$work/subproject/CMakeCache.txt")
  [ "$cached" = "$build_type" ] ||
    fail "the parent's build type is \"$cached\", not the \"$build_type\" it set"
  registered=$(ctest --test-dir "$work/subproject" -N | sed -n 's/^Total Tests: //p')
  [ "$registered" = 0 ] ||
    fail "the subproject registered tests in the parent (${registered:-none counted})"
  echo "ok     parent build type \"$build_type\" kept, no test registered"
done
# The parent's program, built with the library from its sources.
cmake --build "$work/subproject" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building tests/subproject failed"; }
run_consumer "$work/subproject/kora_parent_program"
# The parent's own commands only: the compile and the link of its program.
check_own_flags "the parent's program" \
  "$(ninja -C "$work/subproject" -t commands kora_parent_program | grep 'consumer\.cpp')"
