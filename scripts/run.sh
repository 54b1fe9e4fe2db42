#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the program VireoPref on its embedded default
# database (build/bin/Data/Vireo.idb), which is created with its reference data when missing;
# with --exemplo it is created holding a sample register (a city hall and 200 works).
# Usage: scripts/run.sh [--exemplo] [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sample=()
if [ "${1:-}" = "--exemplo" ]; then
  sample=(--exemplo)
  shift
fi
build=$(realpath -m "${1:-"$here/build"}")
"$here/scripts/setup.sh" "$build"

bin=$build/bin
db=$bin/Data/Vireo.idb
if [ ! -f "$db" ]; then
  mkdir -p "$bin/Data"
  # The first administrator gets a random password, printed once by the tool.
  "$bin/vireo-cli" criar-banco "$db" --admin ADMIN "${sample[@]}"
elif [ ${#sample[@]} -gt 0 ]; then
  echo "$db already exists: the sample register goes only into a new database (remove the file first)." >&2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No desktop to show the window on: show the database's state instead.
  "$bin/vireo-cli" info-banco "$db"
  echo "No display: start $bin/VireoPref on a desktop (login ADMIN)." >&2
  exit 0
fi
exec "$bin/VireoPref"
