#!/usr/bin/env bash
# Builds the C#, Java and Python bindings against a fresh build of the library
# and runs their tests and the examples of the documents that use them.
# Installs Mono, NUnit, JUnit 4, a JDK and Python's wheel builder when
# missing; does nothing when everything is already there.
# BUILD_DIR picks the build folder (default: build-bindings), JOBS the
# parallelism of its build (default: 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/setup.sh

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "sudo"; fi; }
SUDO=$(need_root)
DEBS=(mono-mcs mono-runtime nunit-console libnunit-framework2.6.3-cil junit4
      python3-build python3-setuptools python3-wheel python3-venv)
command -v javac >/dev/null || DEBS+=(default-jdk-headless)
missing=()
for p in "${DEBS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bindings: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

dir=$root/${BUILD_DIR:-build-bindings}
export QOREL_ROOT=$root
export QOREL_BUNDLE=$root/bindings/testdata/settings.bundle.json
export QOREL_HEADER=$root/include/qorel.h

# Both bindings declare every function of the header.
python3 bindings/generate.py --check

# The library, the JNI glue and the jars; the JUnit tests run under CTest.
cmake -S bindings/java -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j"${JOBS:-2}"
ctest --test-dir "$dir" --output-on-failure
export LD_LIBRARY_PATH=$dir/qorel${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

# The C# assembly and its NUnit tests.
cs=$dir/csharp
nunit=/usr/lib/cli/nunit.framework-2.6.3/nunit.framework.dll
mkdir -p "$cs"
mcs -nologo -target:library -warnaserror+ -nowarn:1591 -doc:"$cs/QorelSharp.xml" \
  -out:"$cs/QorelSharp.dll" bindings/csharp/src/*.cs
mcs -nologo -target:library -warnaserror+ -r:"$cs/QorelSharp.dll" -r:"$nunit" \
  -out:"$cs/QorelSharp.Tests.dll" bindings/csharp/tests/*.cs
(cd "$cs" && nunit-console -nologo -noresult QorelSharp.Tests.dll)

# The Python binding straight from the source tree, on the same library.
QOREL_LIBRARY=$dir/qorel/libqorel.so.1 PYTHONPATH=$root/bindings/python \
  python3 -m unittest discover -s bindings/python/tests

# The artifacts the documents' examples use (ctest's doc_* cases find them
# here): the library, the jar with its glue, the assembly and a wheel.
art=$dir/dist
rm -rf "$art" && mkdir -p "$art"
cp -P "$dir"/qorel/libqorel.so* "$dir/libqorel_jni.so" "$dir/qorel.jar" "$cs/QorelSharp.dll" "$art/"
wheel=$dir/wheel
rm -rf "$wheel" && cp -r bindings/python "$wheel" && mkdir -p "$wheel/qorel/_lib"
cp "$dir/qorel/libqorel.so.1" "$wheel/qorel/_lib/"
(cd "$wheel" && /usr/bin/python3 -m build --wheel --no-isolation --outdir "$art" >"$dir/wheel.log" 2>&1) ||
  { cat "$dir/wheel.log"; exit 1; }
# A package layout setuptools calls deprecated would vanish from later wheels.
if grep -i "deprecat" "$dir/wheel.log"; then exit 1; fi

# Every example of the documents that uses a binding, run as written.
for doc in README.md docs/HOSTS.md docs/TV.md docs/TEMPLATES.md docs/TESTING.md bindings/*/README.md; do
  python3 tests/doc_examples.py "$doc" --root "$root" --artifacts "$art" --bindings-only
done
echo "bindings: all tests and examples passed"
