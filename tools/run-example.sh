#!/usr/bin/env bash
# Sets up the machine, builds the example host program and runs it on the sample photos: the
# pages are found, cut, filtered and their text recognised, and written as one searchable PDF/A
# file, whose path it prints. Options after the script's name go to the program (--image-size,
# --languages, --jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-example"

bash "$root/tools/setup-debian.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELUNORA_BUILD_TESTS=OFF -DVELUNORA_BUILD_BENCH=OFF
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target ScanToPDF
"$build/examples/ScanToPDF" "$@" "$root/examples/photos" "$build/example-run" "$root/resources/model.onnx"
