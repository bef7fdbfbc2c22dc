#!/usr/bin/env bash
# Installs what building and testing qorel needs on Debian 12; does nothing
# when everything is already there. yyjson 0.12 is taken from Debian's
# unstable suite (only its two packages; nothing else is upgraded).
#
#   scripts/setup.sh          everything: library, tool, tests, benchmarks
#   scripts/setup.sh --tool   only what building the library and the tool needs
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "sudo"; fi; }
SUDO=$(need_root)

# The library and the qorel tool.
DEBS=(build-essential cmake pkg-config zlib1g-dev libcli11-dev)
case "${1:-}" in
  --tool) ;;
  "")
    # Tests, sanitizer and fuzzer builds, benchmarks, and the tool's terminal
    # and browser tests.
    DEBS+=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
           clang-format-14 valgrind tmux chromium neovim python3-jsonschema unicode-data
           bash-completion man-db)
    # npm fetches the SARIF validator below; any Node.js that brings npm will do.
    command -v npm >/dev/null 2>&1 || DEBS+=(nodejs npm) ;;
  *) echo "usage: $0 [--tool]" >&2; exit 2 ;;
esac

missing=()
for p in "${DEBS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

yyjson_ok() {
  local v
  v=$(dpkg-query -W -f='${Version}' "libyyjson-dev:$(dpkg --print-architecture)" 2>/dev/null || true)
  [ -n "$v" ] && dpkg --compare-versions "$v" ge 0.12 && dpkg --compare-versions "$v" lt 0.13
}

if ! yyjson_ok; then
  echo "setup: fetching libyyjson0 and libyyjson-dev 0.12 from the unstable suite"
  debs=$(mktemp -d)
  trap 'rm -rf "$debs"' EXIT
  "$(dirname "$0")/fetch-yyjson.sh" "$(dpkg --print-architecture)" "$debs"
  $SUDO dpkg -i "$debs"/libyyjson0_*.deb "$debs"/libyyjson-dev_*.deb
fi

# The SARIF maintainers' validator, which checks lint's SARIF output (the test
# skips without it). It ships for x86-64 Linux only.
SARIF_DIR=/opt/qorel-sarif
SARIF_TOOL=$SARIF_DIR/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [ "${1:-}" != --tool ] && [ "$(uname -m)" = x86_64 ] && [ ! -x "$SARIF_TOOL" ]; then
  echo "setup: installing the SARIF validator into $SARIF_DIR"
  if $SUDO mkdir -p "$SARIF_DIR" &&
     $SUDO npm install --no-audit --no-fund --prefix "$SARIF_DIR" \
       @microsoft/sarif-multitool-linux@5.7.0 >/dev/null &&
     $SUDO chmod +x "$SARIF_TOOL"; then :
  else
    echo "setup: the SARIF validator could not be installed; its test will skip"
  fi
fi
