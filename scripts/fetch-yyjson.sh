#!/usr/bin/env bash
# Downloads libyyjson0 and libyyjson-dev (0.12.x) of one architecture from
# Debian's unstable suite into DIR, through a private sources file made from
# the system's own (same archive, suite sid), so nothing else comes from
# unstable and the system's package lists are left alone.
#   ./scripts/fetch-yyjson.sh ARCH DIR
# With "source" for ARCH it fetches the source package instead (for targets
# Debian has no binary packages of, such as Windows) and unpacks it into
# DIR/yyjson-VERSION. "standin-source" takes the source package of the trixie
# suite, an older yyjson, for test builds only (QOREL_YYJSON_TEST_STANDIN):
# the archive hands out no 0.12 source.
set -euo pipefail
arch=$1 dest=$2
suite=sid
if [ "$arch" = standin-source ]; then
  arch=source suite=trixie
fi
SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
work=$(mktemp -d); chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# The archive URI of the system's own main suite, whatever mirror it uses:
# from the deb822 file of a container image, or from the one-line
# sources.list the installer writes.
src=/etc/apt/sources.list.d/debian.sources
if [ -r "$src" ]; then
  uri=$(awk '/^URIs:/ {print $2; exit}' "$src")
  keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$src")
else
  uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null || true)
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
fi
if [ -z "$uri" ]; then
  echo "fetch-yyjson: found no Debian archive in the system's APT sources" >&2
  exit 1
fi
mkdir -p "$work/lists/partial" "$dest"
chmod 755 "$dest"
types=deb; [ "$arch" = source ] && types=deb-src
cat > "$work/private.sources" <<SRC
Types: $types
URIs: $uri
Suites: $suite
Components: main
Signed-By: $keyring
SRC
opts=(-o "Dir::Etc::sourcelist=$work/private.sources" -o "Dir::Etc::sourceparts=/dev/null"
      -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::archives=$dest"
      -o "APT::Get::List-Cleanup=0")
[ "$arch" = source ] || opts+=(-o "APT::Architectures::=$arch")
$SUDO apt-get "${opts[@]}" update -qq
if [ "$arch" = source ]; then
  # dpkg-source (dpkg-dev) unpacks it; the upstream version names the folder.
  (cd "$dest" && $SUDO apt-get "${opts[@]}" source -qq yyjson >/dev/null)
  dsc=$(ls "$dest"/yyjson_*.dsc)
  v=$(awk '/^Version:/ {print $2; exit}' "$dsc")
else
  (cd "$dest" && $SUDO apt-get "${opts[@]}" download "libyyjson0:$arch" "libyyjson-dev:$arch")
  v=$(dpkg-deb -f "$dest"/libyyjson-dev_*.deb Version)
fi
if [ "$suite" = sid ] && { ! dpkg --compare-versions "$v" ge 0.12 || ! dpkg --compare-versions "$v" lt 0.13; }; then
  echo "fetch-yyjson: unstable has yyjson $v, not 0.12" >&2
  exit 1
fi
echo "fetch-yyjson: yyjson $v from the $suite suite"

