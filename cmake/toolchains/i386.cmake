# 32-bit x86 (i686) Linux: the host's GCC in -m32 mode (Debian's
# gcc-N-multilib and g++-N-multilib), target libraries from Debian's
# multiarch packages (zlib1g-dev:i386, libyyjson-dev:i386). The programs run
# natively on an x86-64 kernel. size_t is 32 bits wide here, as on Android's
# 32-bit ABIs, which is what this target is for.
#
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Look for libraries in /usr/lib/i386-linux-gnu, never in the host's
# x86_64 folders.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
