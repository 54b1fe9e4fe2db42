#!/usr/bin/env bash
# Installs what the build needs (Debian 12, as root; packages already there are skipped),
# then configures and builds.
# Usage: scripts/setup.sh [--with-server] [--with-fuzz] [build-dir]   (default build dir: build)
#   --with-server  also installs the Firebird server the tests start privately
#   --with-fuzz    also installs clang and libFuzzer for scripts/fuzz.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
with_server=0
with_fuzz=0
while [ $# -gt 0 ]; do
  case "$1" in
    --with-server) with_server=1; shift ;;
    --with-fuzz) with_fuzz=1; shift ;;
    *) break ;;
  esac
done
build=$(realpath -m "${1:-"$here/build"}")

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  firebird3.0-server-core firebird3.0-utils firebird3.0-common libfbclient2 firebird-dev
  zlib1g-dev libgtest-dev libgmock-dev googletest
  libxlsxwriter-dev qt6-webengine-dev
  qt6-translations-l10n
  poppler-utils
)
if [ "$with_server" = 1 ]; then packages+=(firebird3.0-server); fi
if [ "$with_fuzz" = 1 ]; then packages+=(clang libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The server package would start a system-wide service; the tests run their own.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"; chmod +x "$policy"; own_policy=1
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  if [ "$own_policy" = 1 ]; then rm -f "$policy"; fi
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "${VIREO_JOBS:-$(nproc)}"
