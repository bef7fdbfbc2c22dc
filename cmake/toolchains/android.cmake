# Android with the NDK (r23 or newer). Wraps the NDK's own toolchain file and
# fixes the choices that matter for the shipped library; docs/CROSS.md has
# the full recipe.
#
#   cmake -S . -B build-android-armeabi-v7a \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/android.cmake \
#         -DANDROID_NDK=/path/to/ndk -DANDROID_ABI=armeabi-v7a \
#         -Dyyjson_DIR=/path/to/yyjson-armeabi-v7a/lib/cmake/yyjson \
#         -DQOREL_TESTS=OFF -DQOREL_TOOLS=OFF
#
# ANDROID_NDK    the NDK folder; else $ANDROID_NDK_ROOT or $ANDROID_NDK_HOME.
# ANDROID_ABI    armeabi-v7a, arm64-v8a (the default), x86 or x86_64.
# ANDROID_PLATFORM  the lowest API level the library runs on (default 21,
#                the lowest the current NDKs support for every ABI).
#
# The shared library is linked with src/qorel.map by the project itself, as
# on every other target, so it exports the same 87 functions bound to
# QOREL_1.1 and needs only libc.so, libz.so (the platform's) and
# libyyjson.so (shipped beside it); tests/check_abi.py checks that on the
# host: python3 tests/check_abi.py BUILD/libqorel.so include/qorel.h src/qorel.map
# CMake drops the versioned file names on Android, so the file and its
# SONAME are plain libqorel.so, as APK packaging and System.loadLibrary need.

if(NOT ANDROID_NDK)
  if(DEFINED ENV{ANDROID_NDK_ROOT})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_ROOT}")
  elseif(DEFINED ENV{ANDROID_NDK_HOME})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_HOME}")
  else()
    message(FATAL_ERROR "Set ANDROID_NDK (or ANDROID_NDK_ROOT) to the NDK folder")
  endif()
endif()
if(NOT ANDROID_ABI)
  set(ANDROID_ABI arm64-v8a)
endif()
if(NOT ANDROID_PLATFORM)
  set(ANDROID_PLATFORM 21)
endif()
# The library links as C and needs no C++ runtime; the static libc++ is for
# the tests and tools only, so nothing extra has to ship with the app.
if(NOT ANDROID_STL)
  set(ANDROID_STL c++_static)
endif()
# Seen by the nested try_compile projects as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_NDK)

include("${ANDROID_NDK}/build/cmake/android.toolchain.cmake")

# Android 15 devices may use 16 KiB pages: align the 64-bit ABIs' segments
# for them (older NDKs default to 4 KiB).
if(ANDROID_ABI STREQUAL "arm64-v8a" OR ANDROID_ABI STREQUAL "x86_64")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,max-page-size=16384")
endif()
