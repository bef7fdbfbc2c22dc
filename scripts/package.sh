#!/usr/bin/env bash
# Builds the packages hosts install qorel from, into dist/, and tests each as
# its users would: installed from the artifact alone, then used.
#   ./scripts/package.sh            every package
#   ./scripts/package.sh deb python only those
# Kinds: deb (libqorel1, libqorel-dev, qorel-tools), python (a wheel with the
# library inside), jar (the Java binding with the natives of every target
# inside), nuget (the C# binding with the natives of every target).
# QOREL_PACKAGE_TARGETS picks the cross targets whose natives the jar and the
# NuGet package carry besides the host's; each comes from scripts/cross-test.sh,
# which sets it up and tests it first. Default: "armhf arm64", and win64 too
# when QOREL_YYJSON_SOURCE names a yyjson 0.12 source tree (the Windows build
# compiles yyjson from source, and the archive's source package is refused).
# JOBS sets the parallelism of every build (default: nproc). The packages are
# tested unpacked in a folder of their own: the machine's packages, qorel's
# included, stay as they were.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
APT=(apt-get -o DPkg::Lock::Timeout=600)
dist=$root/dist
mkdir -p "$dist"
jobs=${JOBS:-$(nproc)}

need() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "package: installing ${missing[*]}"
    $SUDO "${APT[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO "${APT[@]}" install -y -qq "${missing[@]}"
  fi
}

# A copy of the committed tree (plus uncommitted edits), so a build leaves
# nothing in the checkout.
source_copy() {
  local dest=$1
  mkdir -p "$dest"
  git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - | tar -xf - -C "$dest"
}

build_deb() {
  ./scripts/setup.sh
  need debhelper lintian dpkg-dev
  python3 scripts/debian-symbols.py --check
  local work
  work=$(mktemp -d)
  source_copy "$work/qorel"
  (cd "$work/qorel" && dpkg-buildpackage -us -uc -b -j"$jobs")
  echo "package: lintian"
  lintian --fail-on error "$work"/*.changes
  rm -f "$dist"/*.deb
  mv "$work"/*.deb "$dist"/
  rm -rf "$work"
}

# What dpkg knows to be installed, to show that testing changed none of it.
installed_packages() { dpkg-query -W -f='${Package}:${Architecture} ${Version} ${Status}\n' | sort; }

test_deb() {
  local work before arch root lib deb
  work=$(mktemp -d)
  before=$(installed_packages)
  # apt would install them beside what the machine has: their dependencies
  # are met (libyyjson0 0.12 among them). Only simulated.
  "${APT[@]}" install --simulate -qq "$dist"/libqorel1_*.deb "$dist"/libqorel-dev_*.deb \
    "$dist"/qorel-tools_*.deb >"$work/simulated.txt"
  # Their files, unpacked into a root of their own; every use below points
  # there first, so an installed qorel (system or /usr/local) cannot stand in.
  root=$work/root
  for deb in "$dist"/libqorel1_*.deb "$dist"/libqorel-dev_*.deb "$dist"/qorel-tools_*.deb; do
    dpkg-deb -x "$deb" "$root"
  done
  arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  lib=$root/usr/lib/$arch
  export LD_LIBRARY_PATH=$lib PKG_CONFIG_PATH=$lib/pkgconfig
  # The README's C host, once through pkg-config and once through CMake.
  cc -o "$work/host_pc" examples/minimal_host.c $(pkg-config --cflags --libs qorel)
  ldd "$work/host_pc" | grep -q "libqorel.so.1 => $lib/"
  "$work/host_pc" examples/sample.bundle.json >"$work/out.txt"
  grep -q "Nächste Folge" "$work/out.txt"
  mkdir "$work/cm"
  cp examples/minimal_host.c "$work/cm/"
  cat >"$work/cm/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(host C)
find_package(qorel 1.1 REQUIRED)
add_executable(host minimal_host.c)
target_link_libraries(host PRIVATE qorel::qorel)
CM
  cmake -S "$work/cm" -B "$work/cm/build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null
  cmake --build "$work/cm/build" >/dev/null
  "$work/cm/build/host" examples/sample.bundle.json >"$work/out.txt"
  grep -q "Nächste Folge" "$work/out.txt"
  "$root/usr/bin/qorel" ls examples/sample.bundle.json >/dev/null
  # The manual pages render without a warning, the 1.2 ones saying so.
  local page
  for page in man1/qorel.1 man3/qorel.3 man3/qorel_render.3 man3/qorel_search.3; do
    man --warnings=w -l "$root/usr/share/man/$page.gz" 2>&1 >"$work/page.txt" | grep . && exit 1
    grep -q . "$work/page.txt"
  done
  man -l "$root/usr/share/man/man3/qorel_search.3.gz" 2>/dev/null | tr -s ' ' | grep -q "Added in 1.2"
  [ -f "$root/usr/share/bash-completion/completions/qorel" ]
  local doc=$root/usr/share/doc/libqorel-dev
  ls "$doc"/README.md* "$doc"/docs/ARCHITECTURE.md* "$doc"/examples/minimal_host.c \
    "$doc"/examples/sample.bundle.json* >/dev/null
  unset LD_LIBRARY_PATH PKG_CONFIG_PATH
  [ "$(installed_packages)" = "$before" ] || { echo "package: the machine's packages changed"; exit 1; }
  rm -rf "$work"
  echo "package: deb packages unpacked apart, used, and the machine's packages left as they were"
}

# The library as hosts get it: a Release build, stripped.
native_build() {
  ./scripts/setup.sh >&2
  local dir=$root/build-package
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQOREL_TESTS=OFF -DQOREL_TOOLS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target qorel >/dev/null
  strip --strip-unneeded "$dir/libqorel.so.1"
  echo "$dir/libqorel.so.1"
}

# Debian's own Python and its build tools: nothing is downloaded.
PY=/usr/bin/python3

build_python() {
  need python3-build python3-setuptools python3-wheel python3-venv
  python3 bindings/generate.py --check
  local lib work
  lib=$(native_build)
  work=$(mktemp -d)
  cp -r bindings/python "$work/python"
  mkdir -p "$work/python/qorel/_lib"
  cp "$lib" "$work/python/qorel/_lib/"
  rm -f "$dist"/qorel-*.whl
  (cd "$work/python" && $PY -m build --wheel --no-isolation --outdir "$dist" >/dev/null)
  rm -rf "$work"
  ls "$dist"/qorel-*.whl
}

test_python() {
  local work
  work=$(mktemp -d)
  $PY -m venv "$work/venv"
  "$work/venv/bin/pip" install -q --no-index "$dist"/qorel-*.whl
  # The tests and the README example see only the installed wheel.
  (cd "$work" && QOREL_ROOT=$root "$work/venv/bin/python" -m unittest discover -s "$root/bindings/python/tests")
  awk '$0 == "```python" {f = 1; next} f && $0 == "```" {exit} f' bindings/python/README.md >"$work/example.py"
  (cd "$root" && "$work/venv/bin/python" "$work/example.py") >"$work/out.txt"
  grep -q "Nächste Folge" "$work/out.txt"
  rm -rf "$work"
  echo "package: python wheel installed, tested and its example run"
}

# ---- natives of every target -------------------------------------------------
# natives/<os>-<arch>/ of the jar and runtimes/<rid>/native/ of the NuGet
# package, filled from one folder per target: the library, and for Java the
# JNI glue, compiled with the target's compiler against the host JDK's headers.
java_home() { dirname "$(dirname "$(readlink -f "$(command -v javac)")")"; }
default_targets="armhf arm64${QOREL_YYJSON_SOURCE:+ win64}"
targets=(${QOREL_PACKAGE_TARGETS-$default_targets})
declare -A PLATFORM=([host]=linux-x86_64 [armhf]=linux-arm [arm64]=linux-aarch64 [win64]=windows-x86_64)
declare -A RID=([host]=linux-x64 [armhf]=linux-arm [arm64]=linux-arm64 [win64]=win-x64)
declare -A CC_OF=([host]=cc [armhf]=arm-linux-gnueabihf-gcc [arm64]=aarch64-linux-gnu-gcc
                  [win64]=x86_64-w64-mingw32-gcc)
declare -A STRIP_OF=([host]=strip [armhf]=arm-linux-gnueabihf-strip [arm64]=aarch64-linux-gnu-strip
                     [win64]=x86_64-w64-mingw32-strip)

# Fills $natives/<target>/ with lib/ (what a C# host needs) and jni/ (what
# the jar carries, in load order, with its files list).
natives_of() {
  local target=$1 out=$natives/$1 lib glue jh
  mkdir -p "$out/lib" "$out/jni"
  if [ "$target" = host ]; then
    lib=$(native_build)
  else
    JOBS=$jobs ./scripts/cross-test.sh "$target" >"$natives/$target.log" 2>&1 \
      || { tail -n 30 "$natives/$target.log"; exit 1; }
    lib=$root/build-$target/libqorel.so.1
    [ "$target" != win64 ] || lib=$root/build-$target/bin/qorel.dll
    # A test build against an older yyjson (its release names it) ships nowhere.
    if [ "$target" = win64 ] && strings -el "$lib" | grep -q -- '-test-standin$'; then
      echo "package: $lib is a test build against an older yyjson; QOREL_YYJSON_SOURCE names a 0.12 source"
      exit 1
    fi
  fi
  jh=$(java_home)
  if [ "$target" = win64 ]; then
    cp "$lib" "$out/lib/qorel.dll"
    # The win32 machine header of JNI: the JDK here has only the Linux one.
    mkdir -p "$natives/win32-jni"
    cat >"$natives/win32-jni/jni_md.h" <<'H'
#ifndef JNI_MD_H
#define JNI_MD_H
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;
#endif
H
    glue=qorel_jni.dll
    x86_64-w64-mingw32-gcc -O2 -shared -o "$out/jni/$glue" bindings/java/src/main/c/*.c \
      -Iinclude -I"$jh/include" -I"$natives/win32-jni" -L"$root/build-$target" -lqorel \
      -Wl,--no-undefined -static-libgcc
    cp "$lib" "$out/jni/qorel.dll"
    printf 'qorel.dll\n%s\n' "$glue" >"$out/jni/files"
  else
    cp "$lib" "$out/lib/libqorel.so"
    cp "$lib" "$out/jni/libqorel.so.1"
    glue=libqorel_jni.so
    "${CC_OF[$target]}" -O2 -fPIC -shared -o "$out/jni/$glue" bindings/java/src/main/c/*.c \
      -Iinclude -I"$jh/include" -I"$jh/include/linux" "$out/jni/libqorel.so.1" -Wl,--no-undefined
    printf 'libqorel.so.1\n%s\n' "$glue" >"$out/jni/files"
  fi
  # The cross builds carry debug information; what ships does not.
  find "$out" -type f ! -name files -exec "${STRIP_OF[$target]}" --strip-unneeded {} +
}

all_natives() {
  # Every target's JNI glue compiles against the host JDK's headers, also for
  # a NuGet-only run, which installs no JDK otherwise.
  command -v javac >/dev/null || need default-jdk-headless
  natives=$(mktemp -d)
  for t in host "${targets[@]}"; do
    echo "package: natives of $t"
    natives_of "$t"
  done
}

build_jar() {
  ./scripts/bindings-test.sh >/dev/null
  [ -n "${natives:-}" ] || all_natives
  local work=$natives/jar t
  mkdir -p "$work"
  cp "$root/build-bindings/qorel.jar" "$dist/qorel.jar"
  for t in host "${targets[@]}"; do
    mkdir -p "$work/natives/${PLATFORM[$t]}"
    cp "$natives/$t/jni/"* "$work/natives/${PLATFORM[$t]}/"
  done
  (cd "$work" && jar uf "$dist/qorel.jar" natives)
  jar tf "$dist/qorel.jar" | grep '^natives/.*/files$'
}

test_jar() {
  local work
  work=$(mktemp -d)
  awk '$0 == "```java" {f = 1; next} f && $0 == "```" {exit} f' bindings/java/README.md >"$work/Example.java"
  javac -cp "$dist/qorel.jar" -d "$work" "$work/Example.java"
  # Nothing but the jar: no library path, no glue on the system.
  (cd examples && env -u LD_LIBRARY_PATH java -cp "$dist/qorel.jar:$work" Example) >"$work/out.txt"
  grep -q "Tonausgabe" "$work/out.txt"
  rm -rf "$work"
  echo "package: the jar alone ran the README example"
}

# Built with mcs against Mono's .NET Framework 4.x profile: lib/net461 says so.
build_nuget() {
  need nuget mono-mcs
  [ -n "${natives:-}" ] || all_natives
  local work=$natives/nuget t version
  version=$(sed -n 's/^project(qorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  mkdir -p "$work/lib/net461"
  mcs -nologo -target:library -warnaserror+ -nowarn:1591 -doc:"$work/lib/net461/QorelSharp.xml" \
    -out:"$work/lib/net461/QorelSharp.dll" bindings/csharp/src/*.cs
  for t in host "${targets[@]}"; do
    mkdir -p "$work/runtimes/${RID[$t]}/native"
    cp "$natives/$t/lib/"* "$work/runtimes/${RID[$t]}/native/"
  done
  # nuget pack takes the manifest only under its own extension.
  cp bindings/csharp/QorelSharp.package.xml "$work/QorelSharp.nuspec"
  rm -f "$dist"/QorelSharp.*.nupkg
  (cd "$work" && nuget pack QorelSharp.nuspec -Version "$version" -OutputDirectory "$dist" \
     -NoPackageAnalysis -NonInteractive >/dev/null)
  ls "$dist"/QorelSharp.*.nupkg
}

test_nuget() {
  local work
  work=$(mktemp -d)
  # A fresh project folder restoring from dist/ as its only feed.
  (cd "$work" && nuget install QorelSharp -Source "$dist" -OutputDirectory packages \
     -NoCache -NonInteractive >/dev/null)
  local pkg
  pkg=$(echo "$work"/packages/QorelSharp.*)
  awk '$0 == "```csharp" {f = 1; next} f && $0 == "```" {exit} f' bindings/csharp/README.md >"$work/Example.cs"
  mcs -nologo -r:"$pkg/lib/net461/QorelSharp.dll" -out:"$work/Example.exe" "$work/Example.cs"
  # A Mono host ships the assembly and its platform's native library beside it.
  cp "$pkg/lib/net461/QorelSharp.dll" "$pkg/runtimes/linux-x64/native/libqorel.so" "$work/"
  (cd examples && env -u LD_LIBRARY_PATH mono "$work/Example.exe") >"$work/out.txt"
  grep -q "Tonausgabe" "$work/out.txt"
  rm -rf "$work"
  echo "package: the NuGet package restored from a local feed ran the README example"
}

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb python jar nuget)
for k in "${kinds[@]}"; do
  case $k in
    deb) build_deb; test_deb ;;
    python) build_python; test_python ;;
    jar) build_jar; test_jar ;;
    nuget) build_nuget; test_nuget ;;
    *) echo "package: unknown kind $k (deb python jar nuget)"; exit 2 ;;
  esac
done
