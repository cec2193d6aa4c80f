# Cross build for 32-bit ARM (arm-linux-gnueabihf) with Debian's cross compilers,
# against Debian's armhf packages of the dependencies (multiarch, no sysroot): the
# libraries live in /usr/lib/arm-linux-gnueabihf, the shared headers in /usr/include.
# scripts/setup-armhf.sh installs all of it.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Programs run on the build machine; libraries, headers and packages are looked up
# for the target only, in its multiarch folders first.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Target programs (the tests, the example) run under qemu-user. The guest runs on the
# loader and C and C++ runtimes of Debian's armhf packages (libc6:armhf and its kin in
# /usr/lib/arm-linux-gnueabihf, the loader as /lib/ld-linux-armhf.so.3), the same ones
# that liblog and libcrypto in /usr/lib/arm-linux-gnueabihf/android were built
# against; those two are found through the RUNPATH the build gives the library and
# the tests. No -L prefix on purpose: the cross compiler's own copy of the C library
# in /usr/arm-linux-gnueabihf is for linking and may differ in version from the
# runtime the guest loads.
find_program(KORA_QEMU_ARM qemu-arm)
if(NOT KORA_QEMU_ARM)
  set(KORA_QEMU_ARM qemu-arm)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${KORA_QEMU_ARM}")
