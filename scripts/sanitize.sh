#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of its
# own and runs the whole suite there with the private Firebird server, as scripts/test.sh
# does. Any report of either sanitizer fails the test that caused it.
# Usage: scripts/sanitize.sh [build-dir]   (default: build-asan)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-"$here/build-asan"}")

# No vptr check: it needs the type information of classes that live in the plug-ins, which
# a test binary reaches only through dlopen.
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# The flags live in the directory's cache, so scripts/test.sh's own configure keeps them.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

# Leaks are not checked: the Firebird client and Qt keep process-lifetime allocations that
# would drown ours. Nor sized deletes: Qt WebEngine's own code mismatches them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$here/scripts/test.sh" "$build"
