# 64-bit ARM (AArch64) Linux with Debian's cross compiler
# (crossbuild-essential-arm64), target libraries from Debian's multiarch
# packages (zlib1g-dev:arm64, libyyjson-dev:arm64, libstdc++6:arm64). Test
# programs run under qemu-user; no binfmt registration is needed.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The emulator takes the dynamic loader, libc, libstdc++, zlib and yyjson
# from the multiarch root (/lib/aarch64-linux-gnu), so every runtime library
# comes from one consistent set of packages; the cross compiler's glibc
# under /usr/aarch64-linux-gnu is another build and is only linked against.
# -DQOREL_QEMU_LD_PREFIX=DIR picks another root.
if(NOT DEFINED QOREL_QEMU_LD_PREFIX)
  set(QOREL_QEMU_LD_PREFIX /)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${QOREL_QEMU_LD_PREFIX})
