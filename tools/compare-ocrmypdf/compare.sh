#!/usr/bin/env bash
# Compares the example host's main job with Debian's ocrmypdf on the sample photos, in one run with
# the same number of parallel jobs: the time of each, the share of the known words found in each
# text layer with its word and character error rates, and whether each file passes qpdf and the
# project's PDF/A rule checker. ocrmypdf gets the cut page images of our own run, so that it
# only recognises and writes the PDF (we also find, cut and filter the pages).
#   compare.sh [build folder] [jobs]     (defaults: build-example, where tools/run-example.sh builds
#                                         ScanToPDF; the number of cores)
# Installs what it needs first (debian-packages.txt beside it: ocrmypdf and the tools that check the files).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/setup-debian.sh" "$root/tools/compare-ocrmypdf/debian-packages.txt"
build="$(cd "${1:-$root/build-example}" && pwd)"
jobs="${2:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
texts="$root/examples/photo-texts"
check() { /usr/bin/python3 "$root/examples/check_text_layer.py" "$1" "$texts" | tail -1; }
pdfa() { /usr/bin/python3 "$root/core/pdf/tests/pdfa_check.py" "$1" 1 >/dev/null 2>&1 && echo pass || echo FAIL; }
qpdf_check() { qpdf --check "$1" >/dev/null 2>&1 && echo pass || echo FAIL; }
seconds() { /usr/bin/python3 -c "import time; print(time.monotonic())"; }

# Our main job: photos in, searchable PDF/A out.
start=$(seconds)
OMP_THREAD_LIMIT=1 "$build/examples/ScanToPDF" --jobs "$jobs" "$root/examples/photos" "$work/ours" \
  "$root/resources/model.onnx" >"$work/ours.log" 2>&1
ours_time=$(/usr/bin/python3 -c "print(f'{$(seconds) - $start:.1f}')")

# The same cut pages as an image-only PDF for ocrmypdf.
mkdir -p "$work/pages"
pdfimages -j "$work/ours/Scan.pdf" "$work/pages/page"
/usr/bin/python3 -c "import img2pdf, sys; open(sys.argv[1], 'wb').write(img2pdf.convert(sorted(sys.argv[2:])))" \
  "$work/pages.pdf" "$work/pages"/page-*.jpg
start=$(seconds)
ocrmypdf -q -l deu+eng --output-type pdfa-1 --jobs "$jobs" "$work/pages.pdf" "$work/theirs.pdf"
theirs_time=$(/usr/bin/python3 -c "print(f'{$(seconds) - $start:.1f}')")

echo "pages: $(qpdf --show-npages "$work/ours/Scan.pdf"), parallel jobs: $jobs"
printf '%-28s %8s  %-s  %-6s %-6s\n' "" "seconds" "text layer against the known text" "qpdf" "PDF/A"
printf '%-28s %8s  %-s  %-6s %-6s\n' "ScanToPDF (whole main job)" "$ours_time" "$(check "$work/ours/Scan.pdf")" \
  "$(qpdf_check "$work/ours/Scan.pdf")" "$(pdfa "$work/ours/Scan.pdf")"
printf '%-28s %8s  %-s  %-6s %-6s\n' "ocrmypdf (cut pages given)" "$theirs_time" "$(check "$work/theirs.pdf")" \
  "$(qpdf_check "$work/theirs.pdf")" "$(pdfa "$work/theirs.pdf")"
