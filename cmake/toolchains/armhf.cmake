# 32-bit ARM (ARMv7-A, hard-float EABI) Linux with Debian's cross compiler
# (crossbuild-essential-armhf), target libraries from Debian's multiarch
# packages (zlib1g-dev:armhf, libyyjson-dev:armhf, libstdc++6:armhf). Test
# programs run under qemu-user; no binfmt registration is needed.
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armhf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The emulator takes the dynamic loader, libc, libstdc++, zlib and yyjson
# from the multiarch root (/lib/arm-linux-gnueabihf), so every runtime library
# comes from one consistent set of packages; the cross compiler's glibc
# under /usr/arm-linux-gnueabihf is another build and is only linked against.
# -DQOREL_QEMU_LD_PREFIX=DIR picks another root.
if(NOT DEFINED QOREL_QEMU_LD_PREFIX)
  set(QOREL_QEMU_LD_PREFIX /)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${QOREL_QEMU_LD_PREFIX})
