#!/usr/bin/env bash
# Reproduces resources/model.onnx from nothing but Debian packages: the synthetic training set,
# training on 3 CPU threads, export with the OpenCV check. Takes one to two hours on a busy machine.
#   bash tools/edge-model/make-model.sh [work folder, default /tmp/edge-model]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${1:-/tmp/edge-model}"
python=/usr/bin/python3

bash "$root/tools/setup-debian.sh" "$here/debian-packages.txt"
cd "$here"
if [ ! -f "$work/train1/complete" ]; then
  $python make_dataset.py --out "$work/train1" --count 8000 --seed 1 --workers 3
  touch "$work/train1/complete"
fi
$python train.py --data "$work/train1" --out "$work/model.pt" --steps 2000 --batch 16 --seed 7 --threads 3
$python export.py --checkpoint "$work/model.pt" --out "$root/resources/model.onnx"
