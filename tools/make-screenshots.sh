#!/usr/bin/env bash
# Makes the README's screenshots in examples/ScanDesktop/screenshots/: ScanDesktop runs the script
# examples/ScanDesktop/scripts/readme-screenshots.txt in an X server of its own (run-in-xvfb.sh), at a
# phone's window size, with two sample photos standing in for the camera and a third to import; each
# shot is kept in 256 colours to stay small.
#   make-screenshots.sh [build folder]     (default: build-example, where the README builds ScanDesktop)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build-example}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/photos" "$work/xdg/data" "$work/xdg/config"
cp "$root/examples/photos/page-1.jpg" "$work/photos/a.jpg"  # an invoice
cp "$root/examples/photos/page-3.jpg" "$work/photos/b.jpg"  # a contract on a checked cloth
cp "$root/examples/photos/page-4.jpg" "$work/letter.jpg"    # without payment data
cd "$work"
XDG_DATA_HOME="$work/xdg/data" XDG_CONFIG_HOME="$work/xdg/config" \
  bash "$root/tools/run-in-xvfb.sh" "$build/examples/ScanDesktop/ScanDesktop" --camera-folder photos \
  --output out --script "$root/examples/ScanDesktop/scripts/readme-screenshots.txt" --shots shots >run.log
/usr/bin/python3 - shots "$root/examples/ScanDesktop/screenshots" <<'EOF'
import pathlib
import sys

from PIL import Image

source, target = map(pathlib.Path, sys.argv[1:])
for shot in sorted(source.glob("*.png")):
    small = Image.open(shot).convert("RGB").quantize(256, dither=Image.Dither.FLOYDSTEINBERG)
    small.save(target / shot.name, optimize=True)
    print(target / shot.name)
EOF
