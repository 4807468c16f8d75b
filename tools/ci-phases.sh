#!/usr/bin/env bash
# The phases of the project's test command, in order. `bash tools/ci-phases.sh <phase>` runs one;
# tools/test.sh runs them all and tools/ci-cost.sh times each.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs=$(nproc)

phases=(setup configure build tests configure_asan build_asan tests_asan configure_tsan build_tsan tests_tsan)

setup() {
  bash "$root/tools/setup-debian.sh"
}

# Line tables are all the debug information CI needs (stack traces of failures and sanitizer reports
# with file and line); full debug information costs a fifth of the compile time.
debug_info="-g1"

# Most of a file's compile time is spent parsing the OpenCV, Qt and GoogleTest headers, so each module's
# files are compiled in batches (unity builds). The normal pass batches only the tests: each library
# file still compiles on its own there, so a missing include shows.
unity_tests="-DVELUNORA_UNITY_TESTS=ON"
unity_all="-DVELUNORA_UNITY_TESTS=ON -DVELUNORA_UNITY_LIBRARIES=ON"

configure() {
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $unity_tests -DVELUNORA_PRECOMPILED_HEADERS=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $debug_info -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $debug_info -DNDEBUG"
}

build() {
  cmake --build "$root/build" -j "$jobs"
}

tests() {
  ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
  # The ui tests run offscreen; screenshots must also work on a real X server.
  xcb_tests "$root/build/ui/public/ui_public_tests" 'WidgetShotTest.*:GuidanceScreenTest.*'
  xcb_tests "$root/build/platform/testing/platform_testing_tests" 'UiHarnessTest.ShotWritesTheWindowWithItsOverlaysAsPng'
  xcb_tests "$root/build/ui/edit/ui_edit_tests" 'ScreenshotTest.*:CropAndArrangeShotTest.*'
}

# xcb_tests <test binary> <filter>: those tests in a real X server's window.
xcb_tests() {
  VELUNORA_SHOT_DIR="$root/build/shots-xvfb" QT_QPA_PLATFORM=xcb \
    bash "$root/tools/run-in-xvfb.sh" "$1" --gtest_filter="$2"
}

# A second pass builds the unit and ui tests under AddressSanitizer and UndefinedBehaviorSanitizer.
configure_asan() {
  cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELUNORA_SANITIZE=ON -DVELUNORA_BUILD_BENCH=OFF $unity_all \
    "-DCMAKE_CXX_FLAGS_DEBUG=$debug_info" "-DCMAKE_C_FLAGS_DEBUG=$debug_info"
}

build_asan() {
  cmake --build "$root/build-asan" -j "$jobs"
}

tests_asan() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L 'unit|ui'
}

# The background scheduler's workers and an error handler set by several threads, under ThreadSanitizer.
configure_tsan() {
  cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DVELUNORA_BUILD_BENCH=OFF $unity_all \
    "-DCMAKE_CXX_FLAGS_DEBUG=$debug_info" "-DCMAKE_C_FLAGS_DEBUG=$debug_info" \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
}

build_tsan() {
  cmake --build "$root/build-tsan" -j "$jobs" --target core_foundation_tests core_analysis_tests
}

tests_tsan() {
  TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/core/foundation/core_foundation_tests" \
    --gtest_filter='CBackgroundScheduler*:CIntQueueTest.*:CErrorHandlerTest.CopyHoldsOneErrorWhileThreadsSetOthers'
  # The document collector's pages on those workers, stopped and reset in between.
  TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/core/analysis/core_analysis_tests" \
    --gtest_filter='DocumentStressTest.*:DocumentCollectorTest.Free*:DocumentCollectorTest.Stop*'
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  if [ $# -eq 0 ]; then
    echo "usage: $0 <phase>   (phases: ${phases[*]})" >&2
    exit 2
  fi
  "$@"
fi
