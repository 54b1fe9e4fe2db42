#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the program on its embedded default database
# (build/bin/Data/Vireo.idb), which is created with its reference data when missing.
# Usage: scripts/run.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-"$here/build"}")
"$here/scripts/setup.sh" "$build"

bin=$build/bin
db=$bin/Data/Vireo.idb
if [ ! -f "$db" ]; then
  mkdir -p "$bin/Data"
  # The first administrator gets a random password, printed once by the tool.
  "$bin/vireo-cli" criar-banco "$db" --admin ADMIN
fi
exec "$bin/vireo-cli" info-banco "$db"
