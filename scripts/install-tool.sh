#!/usr/bin/env bash
# Builds the qorel tool and its library alone (no tests, no benchmarks) and
# installs just those into PREFIX (default ~/.local): bin/qorel, the library
# it loads from PREFIX/lib, its man page and bash completion.
#
#   scripts/install-tool.sh [PREFIX]
#
# BUILD_DIR (default build-tool) is the build folder; SETUP=0 skips
# scripts/setup.sh --tool. `cmake --build BUILD_DIR --target uninstall`
# removes what it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-$HOME/.local}
build=${BUILD_DIR:-build-tool}
if [ "${SETUP:-1}" != 0 ]; then ./scripts/setup.sh --tool; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQOREL_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
cmake --build "$build" --target qorel_cli qorel_reference -j"$(nproc)" >/dev/null
for component in runtime tool; do
  cmake --install "$build" --component "$component" --strip >/dev/null
done
prefix=$(cd "$prefix" && pwd)
echo "installed $prefix/bin/qorel ($("$prefix/bin/qorel" --version))"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "add it to PATH, e.g. in ~/.profile: export PATH=\"$prefix/bin:\$PATH\"" ;;
esac
