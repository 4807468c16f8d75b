#!/usr/bin/env bash
# Reproduces resources/model.onnx from nothing but Debian packages: two synthetic training sets,
# training on 3 CPU threads and a fine-tuning stage, then the export with the OpenCV check. Takes one
# to two hours on a busy machine.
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
if [ ! -f "$work/train2/complete" ]; then
  $python make_dataset.py --out "$work/train2" --count 4000 --seed 2 --workers 3 --more-kinds
  touch "$work/train2/complete"
fi
$python train.py --data "$work/train1" --out "$work/base.pt" --steps 2000 --batch 16 --seed 7 --threads 3
$python train.py --data "$work/train1" "$work/train2" --init "$work/base.pt" --out "$work/model.pt" \
  --steps 500 --lr 1e-3 --batch 16 --seed 8 --threads 3
$python export.py --checkpoint "$work/model.pt" --out "$root/resources/model.onnx"
