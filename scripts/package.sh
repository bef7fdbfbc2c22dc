#!/usr/bin/env bash
# Builds the packages hosts install qorel from, into dist/, and tests each as
# its users would: installed from the artifact alone, then used.
#   ./scripts/package.sh            every package
#   ./scripts/package.sh deb python only those
# Kinds: deb (libqorel1, libqorel-dev, qorel-tools), python (a wheel with the
# library inside).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
APT=(apt-get -o DPkg::Lock::Timeout=600)
dist=$root/dist
mkdir -p "$dist"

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
  (cd "$work/qorel" && dpkg-buildpackage -us -uc -b)
  echo "package: lintian"
  lintian --fail-on error "$work"/*.changes
  rm -f "$dist"/*.deb
  mv "$work"/*.deb "$dist"/
  rm -rf "$work"
}

test_deb() {
  # A build-tree install in /usr/local would hide what the packages bring.
  for f in /usr/local/include/qorel.h /usr/local/lib/libqorel.so /usr/local/bin/qorel; do
    [ ! -e "$f" ] || { echo "package: remove the build-tree install first ($f)"; exit 1; }
  done
  DEBIAN_FRONTEND=noninteractive $SUDO "${APT[@]}" install -y -qq "$dist"/libqorel1_*.deb \
    "$dist"/libqorel-dev_*.deb "$dist"/qorel-tools_*.deb
  local work
  work=$(mktemp -d)
  # The README's C host, once through pkg-config and once through CMake.
  cc -o "$work/host_pc" examples/minimal_host.c $(pkg-config --cflags --libs qorel)
  "$work/host_pc" examples/sample.bundle.json | grep -q "Nächste Folge"
  mkdir "$work/cm"
  cp examples/minimal_host.c "$work/cm/"
  cat >"$work/cm/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(host C)
find_package(qorel 1.1 REQUIRED)
add_executable(host minimal_host.c)
target_link_libraries(host PRIVATE qorel::qorel)
CM
  cmake -S "$work/cm" -B "$work/cm/build" >/dev/null
  cmake --build "$work/cm/build" >/dev/null
  "$work/cm/build/host" examples/sample.bundle.json | grep -q "Nächste Folge"
  qorel ls examples/sample.bundle.json >/dev/null
  man -w qorel >/dev/null 2>&1 || echo "package: note: no man page installed"
  DEBIAN_FRONTEND=noninteractive $SUDO "${APT[@]}" remove -y -qq qorel-tools libqorel-dev libqorel1
  for f in /usr/include/qorel.h /usr/bin/qorel; do
    [ ! -e "$f" ] || { echo "package: $f left behind"; exit 1; }
  done
  rm -rf "$work"
  echo "package: deb packages installed, used and removed"
}

# The library as hosts get it: a Release build, stripped.
native_build() {
  ./scripts/setup.sh
  local dir=$root/build-package
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQOREL_TESTS=OFF -DQOREL_TOOLS=OFF >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target qorel >/dev/null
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
  (cd "$root" && "$work/venv/bin/python" "$work/example.py" | grep -q "Nächste Folge")
  rm -rf "$work"
  echo "package: python wheel installed, tested and its example run"
}

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb python)
for k in "${kinds[@]}"; do
  case $k in
    deb) build_deb; test_deb ;;
    python) build_python; test_python ;;
    *) echo "package: unknown kind $k (deb python)"; exit 2 ;;
  esac
done
