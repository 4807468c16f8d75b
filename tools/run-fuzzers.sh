#!/usr/bin/env bash
# Builds every fuzz target (core/*/fuzz/*Fuzz.cpp) as a libFuzzer binary with clang, the library
# instrumented for coverage, AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of
# its own, and runs each target for a given time, a few at once.
#
#   tools/run-fuzzers.sh [seconds per target] [targets at once] [build folder]
#   defaults: 300 seconds, 3 at once, build-fuzz
#
# Each target starts from its seeds/ and crashes/ inputs (read only) and keeps what it finds in
# <build folder>/corpus/<target>. Limits: 2560 MB resident, 2048 MB in one allocation. Logs go
# to <build folder>/fuzz-logs/<target>.log, a crash, leak, timeout or over-limit input to
# <build folder>/fuzz-artifacts/<target>/. The summary names the executions per target; the exit
# status is 1 when any target failed. Fuzzing is not part of ctest, which only replays the seeds
# and crashes (targets <name>_replay).
set -euo pipefail

SECONDS_PER_TARGET=${1:-300}
PARALLEL=${2:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${3:-$ROOT/build-fuzz}
INSTRUMENT="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"

# clang and its fuzzer runtime are needed here only, so the test set-up does not install them.
bash "$ROOT/tools/setup-debian.sh" "$ROOT/tools/debian-packages/"*.txt "$ROOT/tools/fuzz-packages.txt"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUNORA_FUZZ=ON -DVELUNORA_BUILD_TESTS=OFF -DVELUNORA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$INSTRUMENT" -DCMAKE_CXX_FLAGS="$INSTRUMENT" >/dev/null

mapfile -t SOURCES < <(find "$ROOT/core" -path '*/fuzz/*Fuzz.cpp' | sort)
TARGETS=()
for src in "${SOURCES[@]}"; do TARGETS+=("$(basename "$src" .cpp)"); done
cmake --build "$BUILD" -j"${BUILD_JOBS:-4}" --target "${TARGETS[@]}"

mkdir -p "$BUILD/fuzz-logs"
run_target() {
  local src=$1 name
  name=$(basename "$src" .cpp)
  local dir binary
  dir=$(dirname "$src")
  binary=$(find "$BUILD" -type f -name "$name" -perm -u+x | head -n 1)
  mkdir -p "$BUILD/corpus/$name" "$BUILD/fuzz-artifacts/$name"
  local seeds=()
  for folder in "$dir/seeds/$name" "$dir/crashes/$name"; do [[ -d $folder ]] && seeds+=("$folder"); done
  "$binary" "$BUILD/corpus/$name" "${seeds[@]}" -max_total_time="$SECONDS_PER_TARGET" \
    -rss_limit_mb=2560 -malloc_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/fuzz-artifacts/$name/" >"$BUILD/fuzz-logs/$name.log" 2>&1 || true
}
export -f run_target
export BUILD SECONDS_PER_TARGET
printf '%s\n' "${SOURCES[@]}" | xargs -P "$PARALLEL" -I{} bash -c 'run_target "$@"' _ {}

status=0
printf '%-24s %14s %s\n' target executions result
for name in "${TARGETS[@]}"; do
  log="$BUILD/fuzz-logs/$name.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  if compgen -G "$BUILD/fuzz-artifacts/$name/*" >/dev/null; then
    result="FAILED: $(ls "$BUILD/fuzz-artifacts/$name" | tr '\n' ' ')"
    status=1
  else
    result=clean
  fi
  printf '%-24s %14s %s\n' "$name" "$runs" "$result"
done
exit $status
