#!/usr/bin/env bash
# Reproduces resources/model.onnx from nothing but Debian packages: eight synthetic training sets,
# training on 6 to 7 CPU threads in three stages, the export with the OpenCV check, and three more
# stages on 3, 4 and 6 threads that fine-tune the exported model on hard negatives, scan poses and
# still photos of letters. Takes about two and a half hours on an idle 8-core machine.
#   bash tools/edge-model/make-model.sh [work folder, default /tmp/edge-model]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="${1:-/tmp/edge-model}"
python=/usr/bin/python3

bash "$root/tools/setup-debian.sh" "$here/debian-packages.txt"
cd "$here"
make_set() { # name count seed kinds
  if [ ! -f "$work/$1/complete" ]; then
    $python make_dataset.py --out "$work/$1" --count "$2" --seed "$3" --kinds "$4" --workers 3
    touch "$work/$1/complete"
  fi
}
make_set train1 8000 1 basic
make_set train2 4000 2 more
make_set train3 8000 3 more
make_set train4 8000 4 wide
make_set train5 3000 5 lines
all_sets=("$work/train1" "$work/train2" "$work/train3" "$work/train4")
# Stage 1 on the first two sets, stopped half-way through its schedule; stage 2 on all four; stage 3
# makes false edges cost more and stops where the second scan set scored best.
$python train.py --data "$work/train1" "$work/train2" --out "$work/stage1.pt" \
  --steps 8000 --stop-at 4000 --batch 16 --seed 7 --threads 6
$python train.py --data "${all_sets[@]}" --init "$work/stage1.pt" --out "$work/stage2.pt" \
  --steps 10000 --lr 2e-3 --batch 16 --seed 8 --threads 6
$python train.py --data "${all_sets[@]}" --init "$work/stage2.pt" --out "$work/model.pt" \
  --steps 5000 --stop-at 1500 --lr 1e-3 --batch 16 --seed 9 --threads 7 --negative-floor 0.1
$python export.py --checkpoint "$work/model.pt" --out "$work/stage3.onnx"
# Stage 4: long straight lines that are not a page, poses the detector accepts; stopped when its time
# was up, as it was run.
$python train.py --data "$work/train5" --init-onnx "$work/stage3.onnx" --out "$work/stage4.pt" \
  --steps 400 --stop-at 100 --lr 5e-4 --batch 8 --seed 10 --threads 3 --negative-floor 0.1 --log-every 25
$python export.py --checkpoint "$work/stage4.pt" --out "$work/stage4.onnx"
# Stage 5: every page in a scan pose, plain class balance again (missed page edges cost more than
# false lines on the validation set); stopped half-way, where the validation set scored best.
make_set train6 2000 6 scan
make_set train7 4000 7 scan
$python train.py --data "$work/train5" "$work/train6" "$work/train7" --init-onnx "$work/stage4.onnx" \
  --out "$work/stage5.pt" --steps 2000 --stop-at 1250 --lr 2e-4 --batch 16 --seed 12 --threads 4 \
  --negative-floor 0.0 --log-every 250
$python export.py --checkpoint "$work/stage5.pt" --out "$work/stage5.onnx"
# Stage 6: still photos of letters (letterhead bands, newsprint, hard shadows, thumbs, pages past the
# border) beside the sets of stage 5; stopped at step 5,000, chosen on the validation set and on the
# invoice evaluation's development photos.
make_set train8 6000 8 photo
$python train.py --data "$work/train5" "$work/train6" "$work/train7" "$work/train8" \
  --init-onnx "$work/stage5.onnx" --out "$work/stage6.pt" --steps 6000 --stop-at 5000 --lr 1e-3 --batch 16 \
  --seed 13 --threads 6 --negative-floor 0.0 --log-every 500
$python export.py --checkpoint "$work/stage6.pt" --out "$root/resources/model.onnx"
