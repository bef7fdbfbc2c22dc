#!/usr/bin/env bash
# Builds qorel and its tests for another target and runs them there:
#   i386   32-bit x86 with the host's GCC in -m32 mode, run natively
#   armhf  32-bit ARM with Debian's cross compiler, run under qemu-arm
#   arm64  64-bit ARM with Debian's cross compiler, run under qemu-aarch64
#   win64  64-bit Windows with Debian's mingw-w64, run under wine
# First installs what the target needs (Debian packages of the target's
# architecture, yyjson 0.12 from the unstable suite, GoogleTest built from
# /usr/src/googletest); does nothing there when everything is present.
# For win64, yyjson is built from the unstable suite's source package into
# build-win64/_deps (QOREL_YYJSON_SOURCE=DIR takes an unpacked 0.12 source
# tree instead), and wine gets its own prefix (WINEPREFIX, default
# QOREL_CROSS_PREFIX/win64/wine).
#
# Usage: scripts/cross-test.sh TARGET [extra CMake arguments]
# Build folder: build-TARGET. JOBS sets the parallelism (default: nproc).
# QOREL_CROSS_PREFIX (default /opt/qorel-cross) holds the GoogleTest build of
# each target, and yyjson when it cannot be installed as a package.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
case "$target" in
  i386) arch=i386; triplet=i386-linux-gnu ;;
  armhf) arch=armhf; triplet=arm-linux-gnueabihf ;;
  arm64) arch=arm64; triplet=aarch64-linux-gnu ;;
  win64) arch=; triplet=x86_64-w64-mingw32 ;;
  *) echo "usage: $0 i386|armhf|arm64|win64 [cmake arguments]" >&2; exit 2 ;;
esac
shift

SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
jobs=${JOBS:-$(nproc)}
toolchain=$PWD/cmake/toolchains/$target.cmake
[ "$target" = win64 ] && toolchain=$PWD/cmake/toolchains/mingw64.cmake
prefix=${QOREL_CROSS_PREFIX:-/opt/qorel-cross}/$target
build=build-$target
say() { echo "cross-test[$target]: $*"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# --- Debian packages ---------------------------------------------------------
gccv=$(gcc -dumpversion 2>/dev/null | cut -d. -f1 || true)
gccv=${gccv:-12}
debs=(build-essential cmake python3 binutils googletest)
if [ "$target" = win64 ]; then
  # The posix thread model of mingw-w64's GCC, for C++20's threads in
  # GoogleTest; dpkg-dev unpacks yyjson's source package.
  debs+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
         mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 dpkg-dev libcli11-dev)
elif [ "$target" = i386 ]; then
  # Not the gcc-multilib metapackage: it conflicts with every cross compiler
  # (for its /usr/include/asm link), these two do not. The asm headers come
  # from linux-libc-dev:i386 instead.
  debs+=("zlib1g-dev:$arch" "gcc-$gccv-multilib" "g++-$gccv-multilib" "linux-libc-dev:$arch")
else
  # libstdc++6:$arch puts the C++ runtime beside the target's libc in the
  # multiarch root that qemu loads from.
  debs+=("zlib1g-dev:$arch" "crossbuild-essential-$arch" qemu-user "libstdc++6:$arch")
fi

updated=
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  say "adding the $arch architecture to dpkg"
  $SUDO dpkg --add-architecture "$arch"
  $SUDO apt-get update -qq
  updated=1
fi
missing=()
for p in "${debs[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  [ -n "$updated" ] || $SUDO apt-get update -qq
  # --no-remove: refuse rather than take away anything already installed
  # (for instance gcc-multilib, which cannot live beside a cross compiler).
  mkdir -p "$build"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
    --no-install-recommends --no-remove "${missing[@]}" > "$build/apt.log" \
    || { tail -n 40 "$build/apt.log"; exit 1; }
fi

# --- yyjson 0.12 for the target, from the unstable suite ---------------------
yyjson_prefix=
if [ "$target" = win64 ]; then
  # Debian has no Windows packages: build the source package's library,
  # static, so that qorel.dll carries it and ships alone. The archive hands
  # out no 0.12 source, only trixie's 0.10: without QOREL_YYJSON_SOURCE that
  # one makes a test build (QOREL_YYJSON_TEST_STANDIN), whose cases that need
  # 0.12's read flags are skipped.
  yyjson_prefix=$PWD/$build/_deps/yyjson
  src=${QOREL_YYJSON_SOURCE:-}
  if [ -z "$src" ]; then
    src=$(ls -d "$PWD/$build"/_deps/src/yyjson-*/ 2>/dev/null | head -n 1 || true)
    if [ -z "$src" ]; then
      say "fetching the trixie suite's yyjson source package (a stand-in for 0.12)"
      mkdir -p "$build/_deps/src"
      "$(dirname "$0")/fetch-yyjson.sh" standin-source "$PWD/$build/_deps/src"
      src=$(ls -d "$PWD/$build"/_deps/src/yyjson-*/ | head -n 1)
    fi
  fi
  src=$(cd "$src" && pwd)
  # Built again when the source tree is another than last time.
  if [ "$(cat "$yyjson_prefix/source" 2>/dev/null || true)" != "$src" ]; then
    say "building yyjson from $src"
    rm -rf "$build/_deps/yyjson-build" "$yyjson_prefix"
    cmake -S "$src" -B "$build/_deps/yyjson-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DYYJSON_BUILD_TESTS=OFF \
          -DCMAKE_INSTALL_PREFIX="$yyjson_prefix" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$build/_deps/yyjson-build" -j"$jobs" >/dev/null
    cmake --install "$build/_deps/yyjson-build" >/dev/null
    echo "$src" > "$yyjson_prefix/source"
  fi
  yyjson_version=$(sed -n 's/^#define YYJSON_VERSION_STRING "\(.*\)"/\1/p' "$yyjson_prefix/include/yyjson.h")
  standin=OFF
  dpkg --compare-versions "$yyjson_version" ge 0.12 || standin=ON
else
  yyjson_in_range() { [ -n "$1" ] && dpkg --compare-versions "$1" ge 0.12 && dpkg --compare-versions "$1" lt 0.13; }
  v=$(dpkg-query -W -f='${Version}' "libyyjson-dev:$arch" 2>/dev/null || true)
  if ! yyjson_in_range "$v"; then
    if [ -f "$prefix/yyjson/usr/lib/$triplet/cmake/yyjson/yyjson-config.cmake" ]; then
      yyjson_prefix=$prefix/yyjson/usr
    else
      say "fetching libyyjson0:$arch and libyyjson-dev:$arch 0.12 from the unstable suite"
      work=$(mktemp -d)
      trap 'rm -rf "$work"' EXIT
      "$(dirname "$0")/fetch-yyjson.sh" "$arch" "$work/debs"
      got=$(dpkg-deb -f "$work"/debs/libyyjson-dev_*.deb Version)
      # Both packages are Multi-Arch: same, so they install beside another
      # architecture's copy only at the very same version.
      others=$({ dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' 'libyyjson-dev:*' 'libyyjson0:*' 2>/dev/null || true; } \
               | awk '$1 == "ii" {print $2}' | sort -u)
      if [ -z "$others" ] || [ "$others" = "$got" ]; then
        $SUDO dpkg -i "$work"/debs/libyyjson0_*.deb "$work"/debs/libyyjson-dev_*.deb
      else
        say "installed yyjson is $others, unstable has $got: unpacking into $prefix/yyjson"
        $SUDO rm -rf "$prefix/yyjson"
        $SUDO mkdir -p "$prefix/yyjson"
        for d in "$work"/debs/libyyjson0_*.deb "$work"/debs/libyyjson-dev_*.deb; do
          $SUDO dpkg -x "$d" "$prefix/yyjson"
        done
        yyjson_prefix=$prefix/yyjson/usr
      fi
    fi
  fi
fi

# --- GoogleTest for the target -----------------------------------------------
# libgtest-dev's prebuilt archives are for the host only; build the sources
# it ships with the target's toolchain. The stamp names what it was built from.
stamp="googletest $(dpkg-query -W -f='${Version}' googletest) $(sha256sum "$toolchain" | cut -c1-16)"
if [ "$(cat "$prefix/googletest.stamp" 2>/dev/null || true)" != "$stamp" ]; then
  say "building GoogleTest into $prefix"
  rm -rf "$build/_googletest"
  cmake -S /usr/src/googletest -B "$build/_googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$build/_googletest" -j"$jobs"
  $SUDO cmake --install "$build/_googletest" >/dev/null
  echo "$stamp" | $SUDO tee "$prefix/googletest.stamp" >/dev/null
fi

# --- wine ----------------------------------------------------------------------
# A prefix of its own, made once (wineboot takes a while); the build runs the
# test programs too, to list their tests.
if [ "$target" = win64 ]; then
  export WINEPREFIX=${WINEPREFIX:-$prefix/wine} WINEDEBUG=${WINEDEBUG:--all}
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "making the wine prefix $WINEPREFIX"
    $SUDO mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  # One server for the whole build and run, stopped when this script ends:
  # one that exits when idle can race the next program's start ("wine client
  # error: recvmsg: Connection reset by peer"), and on two cores a long
  # compile outlasts any idle time. A server already running for the prefix
  # stays as it is, and is left running. Wine's own processes (services,
  # devices) start with the first program and keep its output open while
  # they live, so they start here, on /dev/null: the test discovery and
  # ctest wait for a program's output to close.
  if wineserver -p 2>/dev/null; then
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi

# --- Build and test ----------------------------------------------------------
# The benchmarks are host programs, and so is the tool except on Windows,
# where it is built but its tests (python scripts) are not run.
search="$prefix${yyjson_prefix:+;$yyjson_prefix}"
tools=OFF; [ "$target" = win64 ] && tools=ON
extra=()
[ "$target" = win64 ] && extra=(-DQOREL_YYJSON_TEST_STANDIN="$standin")
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_PREFIX_PATH="$search" -DQOREL_TOOLS=$tools -DQOREL_BENCH=OFF "${extra[@]}" "$@" \
      >/dev/null
cmake --build "$build" -j"$jobs"
start=$(date +%s)
ctest --test-dir "$build" --output-on-failure -j"$jobs" --output-junit ctest.xml
say "tests took $(( $(date +%s) - start )) s"
# ctest names skipped cases among the others; name them once more at the
# end, each with the reason it printed.
python3 - "$build/ctest.xml" "$target" <<'PY'
import re, sys, xml.etree.ElementTree as ET
skipped = []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is None:
        continue
    out = case.findtext("system-out") or ""
    m = re.search(r": Skipped\r?\n(.+)", out)
    skipped.append((case.get("name"), m.group(1).strip() if m else "no reason printed"))
if skipped:
    print(f"cross-test[{sys.argv[2]}]: skipped {len(skipped)} cases:")
    for name, reason in sorted(skipped):
        print(f"  {name}: {reason}")
PY
