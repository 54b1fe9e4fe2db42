#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build directory of their own and runs each on
# its seed corpus, all at once with one job each. New inputs go to <build>/corpus/<name>,
# findings to <build>/findings/, each run's output to <build>/fuzz-<name>.log.
# Usage: scripts/fuzz.sh [seconds per fuzzer (600)] [build-dir (build-fuzz)] [name...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$(realpath -m "${2:-"$here/build-fuzz"}")
shift $(( $# < 2 ? $# : 2 ))

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "clang with libFuzzer is missing: scripts/setup.sh --with-fuzz (as root) installs it" >&2
  exit 1
fi
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIREO_FUZZ=ON -DVIREO_BUILD_BENCH=OFF >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(cut -d'|' -f1 "$build/fuzzers.txt")
fi
cmake --build "$build" --parallel "${VIREO_JOBS:-$(nproc)}" --target "${names[@]}"

mkdir -p "$build/findings"
pids=()
for name in "${names[@]}"; do
  IFS='|' read -r _ exe seeds dict < <(grep "^$name|" "$build/fuzzers.txt")
  mkdir -p "$build/corpus/$name"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/findings/$name-")
  if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
  seed_dirs=()
  if [ -d "$seeds" ]; then seed_dirs+=("$seeds"); fi
  # A Qt program started without a display has no business with one.
  QT_QPA_PLATFORM=offscreen "$exe" "${args[@]}" "$build/corpus/$name" "${seed_dirs[@]}" \
    >"$build/fuzz-$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then result="no finding"; else result="FINDING (see $build/findings/)"; status=1; fi
  done_line=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/fuzz-$name.log" || echo "no summary")
  cov=$(grep -o 'cov: [0-9]*' "$build/fuzz-$name.log" | tail -1 | grep -o '[0-9]*$' || echo "?")
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$build/fuzz-$name.log" | grep -o '[0-9]*$' || echo "?")
  printf '%-26s %s(s), coverage %s, peak %s MB: %s\n' "$name" "$done_line" "$cov" "$rss" "$result"
done
exit "$status"
