#!/usr/bin/env bash
# The example host with input a new user might hand it: missing folders, broken files among good
# photos, no edge model, an output folder that cannot be written; and its page size option.
#   scan_to_pdf_bad_input.sh <ScanToPDF> <sample photo folder> <edge model> <scratch folder>
set -uo pipefail
scan="$1" photos="$2" model="$3" scratch="$4"
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run <name> <args...>: runs the host, keeps its status and output.
run() {
  local name="$1"; shift
  "$scan" "$@" >"$scratch/$name.out" 2>&1
  status=$?
  out="$(cat "$scratch/$name.out")"
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1: $out"; }
expect_text() { grep -qF -- "$1" <<<"$out" || fail "$2: no \"$1\" in: $out"; }
pages_of() { qpdf --show-npages "$1" 2>/dev/null || echo 0; }

# A folder of good photos (a JPEG and a PNG) and broken files, named so that they interleave.
mixed="$scratch/mixed"
mkdir -p "$mixed"
# Smaller than the sample photos, so that the table runs fast.
smaller() { /usr/bin/python3 -c "import cv2, sys; i = cv2.imread(sys.argv[1]); \
cv2.imwrite(sys.argv[2], cv2.resize(i, (i.shape[1] * 2 // 5, i.shape[0] * 2 // 5), interpolation=cv2.INTER_AREA))" "$1" "$2"; }
smaller "$photos/page-5.jpg" "$mixed/b-good.jpg"
smaller "$photos/page-4.jpg" "$mixed/d-good.png"
smaller "$photos/page-1.jpg" "$scratch/whole.jpg"
: >"$mixed/a-empty.jpg"
echo "shopping list: milk, bread" >"$mixed/c-notes.jpg"
head -c 3000 "$mixed/d-good.png" >"$mixed/e-cut.png"
head -c $(($(stat -c %s "$scratch/whole.jpg") / 2)) "$scratch/whole.jpg" >"$mixed/f-cut.jpg"
echo "not a photo" >"$mixed/readme.txt"

# Broken files are named and skipped; the good pages (and what a cut-short JPEG still holds) make
# the PDF, in name order.
run mixed "$mixed" "$scratch/work-mixed" "$model"
expect_status 0 "mixed folder"
for name in a-empty.jpg c-notes.jpg e-cut.png readme.txt; do expect_text "$name: " "mixed folder"; done
expect_text "[2/6] b-good.jpg: page 1" "mixed folder"
expect_text "[4/6] d-good.png: page 2" "mixed folder"
expect_text "[6/6] f-cut.jpg: page 3" "mixed folder"
expect_text "the file is cut short" "mixed folder"
[ "$(pages_of "$scratch/work-mixed/Scan.pdf")" = 3 ] || fail "mixed folder: the PDF should have 3 pages"
pdftotext -f 1 -l 1 "$scratch/work-mixed/Scan.pdf" - | grep -q "Quittung" || fail "mixed folder: page 1 lost its text"

pdfinfo "$scratch/work-mixed/Scan.pdf" | grep -q "595.32 x 841.92 pts (A4)" || fail "mixed folder: pages not on A4"

# Nothing readable: no PDF, non-zero status.
broken="$scratch/broken"
mkdir -p "$broken" && cp "$mixed/a-empty.jpg" "$mixed/c-notes.jpg" "$broken/"
run broken "$broken" "$scratch/work-broken" "$model"
expect_status 1 "only broken files"
expect_text "no PDF written" "only broken files"
[ ! -e "$scratch/work-broken/Scan.pdf" ] || fail "only broken files: a PDF was written"

# Missing photo folder, or a file given as the folder: the cause, no crash.
run missing "$scratch/no-such-folder" "$scratch/work-missing" "$model"
expect_status 1 "missing folder"
expect_text "No such file or directory" "missing folder"
run file-as-folder "$mixed/b-good.jpg" "$scratch/work-file" "$model"
expect_status 1 "file as photo folder"
expect_text "Not a directory" "file as photo folder"

# An empty folder.
mkdir -p "$scratch/empty"
run empty "$scratch/empty" "$scratch/work-empty" "$model"
expect_status 1 "empty folder"
expect_text "no photos" "empty folder"

# No edge model: said once, the photos are kept whole and still make the PDF.
one="$scratch/one"
mkdir -p "$one" && cp "$mixed/d-good.png" "$mixed/c-notes.jpg" "$one/" && cp "$mixed/d-good.png" "$one/e-good.png"
run no-model "$one" "$scratch/work-no-model" "$scratch/no-model.onnx"
expect_status 0 "missing model"
[ "$(grep -c "cannot be loaded" <<<"$out")" = 1 ] || fail "missing model: not said exactly once: $out"
expect_text "whole photo kept" "missing model"
echo "not a model" >"$scratch/bad-model.onnx"
run bad-model "$one" "$scratch/work-bad-model" "$scratch/bad-model.onnx"
expect_status 0 "unloadable model"
[ "$(grep -c "cannot be loaded" <<<"$out")" = 1 ] || fail "unloadable model: not said exactly once: $out"

# Recognition languages that are not installed: said once, the PDF is written without text.
run no-languages --languages xx-missing "$one" "$scratch/work-no-languages" "$model"
expect_status 0 "missing languages"
[ "$(grep -c "text recognition unavailable" <<<"$out")" = 1 ] || fail "missing languages: not said exactly once: $out"
[ "$(pages_of "$scratch/work-no-languages/Scan.pdf")" = 2 ] || fail "missing languages: the PDF should have 2 pages"

# Pages at their images' own size instead of A4.
run image-size --image-size "$one" "$scratch/work-image-size" "$model"
expect_status 0 "image size"
pdfinfo "$scratch/work-image-size/Scan.pdf" | grep "Page size" | grep -q "A4" && fail "image size: pages still on A4"

# A work folder that cannot be made: the real cause.
run unwritable "$one" "$mixed/b-good.jpg/work" "$model"
expect_status 1 "work folder under a file"
expect_text "Not a directory" "work folder under a file"

# Usage errors.
run usage "$one"
expect_status 2 "one argument"
run unknown-option --colour "$one" "$scratch/work-usage"
expect_status 2 "unknown option"

[ "$failures" -eq 0 ] && echo "all bad-input cases passed"
exit $((failures > 0))
