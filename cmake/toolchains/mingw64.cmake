# 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which C++20's <thread> and <mutex> in GoogleTest need),
# zlib from libz-mingw-w64-dev and yyjson built from source for this
# toolchain (scripts/cross-test.sh win64 does that). Test programs run under
# wine (through wine-run beside this file); WINEPREFIX and WINEDEBUG come
# from the environment.
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw64.cmake \
#         -DCMAKE_PREFIX_PATH=/path/to/yyjson-prefix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Libraries and headers that find_library/find_path look for (zlib) only
# from the mingw root, never the host's; package files (GoogleTest, yyjson)
# from CMAKE_PREFIX_PATH as given.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# zlib links statically into qorel.dll, so the DLL ships alone (no
# zlib1.dll beside it, which hosts might already carry in another build).
set(ZLIB_USE_STATIC_LIBS ON)

# Programs (tests, tool, example) carry their C++ runtime and winpthread
# inside, so wine needs no DLL from the compiler's folders.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
