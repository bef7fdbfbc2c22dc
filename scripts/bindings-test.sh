#!/usr/bin/env bash
# Builds the C#, Java and Python bindings against a fresh build of the library
# and runs their tests and README examples. Installs Mono, NUnit, JUnit 4 and a
# JDK when missing; does nothing when everything is already there.
# BUILD_DIR picks the build folder (default: build-bindings), JOBS the
# parallelism of its build (default: 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/setup.sh

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "sudo"; fi; }
SUDO=$(need_root)
DEBS=(mono-mcs mono-runtime nunit-console libnunit-framework2.6.3-cil junit4)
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

# The README examples, compiled and run as written, from examples/.
first_block() { awk -v open='```'"$2" '$0 == open {f = 1; next} f && $0 == "```" {exit} f' "$1"; }
ex=$dir/readme-examples
mkdir -p "$ex"
first_block bindings/csharp/README.md csharp >"$ex/Example.cs"
mcs -nologo -warnaserror+ -r:"$cs/QorelSharp.dll" -out:"$ex/Example.exe" "$ex/Example.cs"
cp "$cs/QorelSharp.dll" "$ex/"
(cd examples && mono "$ex/Example.exe")
first_block bindings/java/README.md java >"$ex/Example.java"
javac -Xlint:all -Werror -cp "$dir/qorel.jar" -d "$ex" "$ex/Example.java"
(cd examples && java -cp "$dir/qorel.jar:$ex" -Djava.library.path="$dir" Example)
echo "bindings: all tests and examples passed"
