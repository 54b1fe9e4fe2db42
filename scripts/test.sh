#!/usr/bin/env bash
# Sets up what is missing, builds, starts a private Firebird server on 127.0.0.1 and runs
# the whole test suite with ctest. Usage: scripts/test.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-"$here/build"}")
"$here/scripts/setup.sh" --with-server "$build"

server_dir=$(mktemp -d /tmp/vireo-fbserver-XXXXXX)
trap '"$here/scripts/fbserver.sh" stop "$server_dir"; rm -rf "$server_dir"' EXIT
"$here/scripts/fbserver.sh" start "$server_dir"
# shellcheck disable=SC1091
source "$server_dir/env"

export QT_QPA_PLATFORM=offscreen
# The embedded engine's lock tables of this run only: another run on the machine (or a test
# process of one that hung) cannot stall it.
mkdir -p "$server_dir/embedded-lock"
export FIREBIRD_LOCK=$server_dir/embedded-lock
cd "$build"
set +e
ctest --output-on-failure --timeout 600 -j "${VIREO_JOBS:-$(nproc)}" 2>&1 | tee "$build/ctest.log" |
  grep --line-buffered -vE '^ +Start +[0-9]+:|Test +#[0-9]+: .* Passed'
status=${PIPESTATUS[0]}
set -e
exit "$status"
