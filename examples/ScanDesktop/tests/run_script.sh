#!/bin/bash
# One ScanDesktop script in a real window of an X server of its own, then the checks of its case, which
# judge the host by its own exit status and output:
#   run_script.sh <ScanDesktop> <source dir> <work dir> <case>
# Cases: scan, scan-30-frames and scan-200-frames (five page photos, two of them with the page a few
# pixels from the photo's edge, scanned into a PDF that qpdf accepts, with their text layer: each
# page taken once and cut, whether a photo stays 90 frames (the default), fewer than the pause after
# a capture or long enough to be taken twice; a damaged photo among them is skipped; scan also checks
# that a folder without a readable photo is a usage error),
# photo-payment (the printed payment JSON of a QR photo, its fields shown in the window), import-code
# (the same from a one-page PDF, the import screen up for a second), import-no-code (analysis, the
# no-result screen, and the import error of a locked PDF, of an empty photo and of a PDF of 101 pages,
# after each of which the flow ends without data and the host says why; poppler's own complaint about
# the password stays in the trace, off standard error), unreachable (a tap on a button below the
# screen's edge stops the script with "not reachable").
set -euo pipefail
app=$1 source=$2 work=$3 case=$4
scripts=$source/examples/ScanDesktop/scripts
rm -rf "$work" && mkdir -p "$work/xdg/data" "$work/xdg/config" "$work/photos" "$work/texts"
/usr/bin/python3 "$source/examples/ScanDesktop/tests/make_inputs.py" "$work"
script=$case
if [[ $case == scan* ]]; then
  script=scan
  # Three upright sample pages, a damaged photo after the first, and two pages photographed close to the
  # photo's bottom and left edge; the pages' known texts numbered as the PDF's pages. Not page-2: a
  # camera image wider than high is turned a quarter clockwise, as a phone's sensor image is, so its
  # upright page comes out on its side. Not page-5: turned by 9 degrees, its edges lie beyond the 5
  # degrees the live detector allows, so it is never taken by itself and would stay under the camera
  # until the shutter is tapped.
  /usr/bin/python3 "$source/examples/ScanDesktop/tests/make_inputs.py" --near-border "$work"
  cp "$source/examples/photos/page-1.jpg" "$work/photos/a.jpg"
  printf '\xff\xd8\xff this photo was damaged' >"$work/photos/ab-damaged.jpg"
  cp "$source/examples/photos/page-3.jpg" "$work/photos/b.jpg"
  cp "$source/examples/photos/page-4.jpg" "$work/photos/c.jpg"
  cp "$work/near-border/near-bottom.jpg" "$work/photos/d.jpg"
  cp "$work/near-border/near-left.jpg" "$work/photos/e.jpg"
  cp "$source/examples/photo-texts/page-1.txt" "$work/texts/page-1.txt"
  cp "$source/examples/photo-texts/page-3.txt" "$work/texts/page-2.txt"
  cp "$source/examples/photo-texts/page-4.txt" "$work/texts/page-3.txt"
  cp "$work/near-border/near-bottom.txt" "$work/texts/page-4.txt"
  cp "$work/near-border/near-left.txt" "$work/texts/page-5.txt"
fi
case $case in
  scan) camera=(--camera-folder photos) ;;
  scan-*-frames) camera=(--camera-folder photos --frames-per-photo "${case//[^0-9]/}") ;;
  photo-payment) camera=(--camera-folder payment-camera) ;;
  *) camera=() ;;
esac
screen=1280x1024
[[ $case == unreachable ]] && screen=1280x240
cd "$work"
# Standard error is kept for the checks and shown whatever happens.
trap 'cat "$work/err.log" >&2 2>/dev/null || true' EXIT
status=0
XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config \
  bash "$source/tools/run-in-xvfb.sh" --screen "${screen}x24" "$app" "${camera[@]}" --output out --script "$scripts/$script.txt" \
  --shots "$work/shots" --wait-timeout 90000 2>err.log | tee run.log || status=$?
if [[ $case == unreachable ]]; then
  test "$status" -eq 1
  grep -q 'line 4: hostImportFileButton is not reachable' err.log
  exit 0
fi
test "$status" -eq 0
# The payment JSON the host printed.
printed_json() { sed -n '/^Payment JSON:$/,/^Payment received$/p' run.log | sed '1d;$d'; }
case $case in
  scan*)
    grep -q '^PDF written: .*(5 pages)$' run.log
    qpdf --check out/Scan.pdf
    /usr/bin/python3 "$source/examples/check_text_layer.py" out/Scan.pdf texts --min-found 0.9
    if [[ $case == scan ]]; then
      # A folder none of whose photos can be read is a usage error, as a missing folder is.
      mkdir unreadable && printf '\xff\xd8\xff' >unreadable/a.jpg
      status=0
      QT_QPA_PLATFORM=offscreen "$app" --camera-folder unreadable 2>usage.log || status=$?
      test "$status" -eq 2
      grep -q '^ScanDesktop: no photo in unreadable can be read$' usage.log
    fi
    ;;
  photo-payment)
    diff <(printed_json) expected-payment.json
    ;;
  import-code)
    diff <(printed_json) expected-payment.json
    # The import screen stays a second although the code is found at once (less the script's 50 ms polls).
    shown=$(awk '/line 9: shown$/ {print $2}' run.log)
    ended=$(awk '/line 11: shown$/ {print $2}' run.log)
    echo "import screen seen at $shown ms, result at $ended ms"
    test $((ended - shown)) -ge 900
    ;;
  import-no-code)
    printed_json | grep -q '"Amount": "12.50"'
    test "$(grep -cx 'No payment data' run.log)" -eq 1
    grep -qx 'Import failed: Password is empty. Please provide a valid password.' run.log
    grep -q '^Import failed: .*empty.jpg' run.log
    grep -q '^Import failed: PDFDocument from url: .*overlong.pdf has 101 pages, at most 100 can be read$' run.log
    if grep -q 'Incorrect password' err.log; then echo "poppler wrote to standard error" >&2; exit 1; fi
    ;;
esac
