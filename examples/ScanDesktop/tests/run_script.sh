#!/bin/bash
# One ScanDesktop script in a real window under xvfb-run, then the checks of its case:
#   run_script.sh <ScanDesktop> <source dir> <work dir> <case>
# Cases: scan (the sample pages scanned into a PDF that qpdf accepts, with their text layer; a damaged
# photo among them is skipped, and no page is lost or taken twice),
# photo-payment (the printed payment JSON of a QR photo, its fields shown in the window), import-code
# (the same from a one-page PDF, the import screen up for a second), import-no-code (analysis, the
# no-result screen, and the import error of a locked PDF, after which the flow ends without data).
set -euo pipefail
app=$1 source=$2 work=$3 case=$4
scripts=$source/examples/ScanDesktop/scripts
rm -rf "$work" && mkdir -p "$work/xdg/data" "$work/xdg/config" "$work/photos" "$work/texts"
/usr/bin/python3 "$source/examples/ScanDesktop/tests/make_inputs.py" "$work"
# Three upright sample pages and a damaged photo after the first; the pages' known texts numbered as
# the PDF's pages. Not page-2: a camera image wider than high is turned a quarter clockwise, as a
# phone's sensor image is, so its upright page comes out on its side. Not page-5: turned by 9 degrees,
# its edges lie beyond the 5 degrees the live detector allows, so it is never taken by itself.
cp "$source/examples/photos/page-1.jpg" "$work/photos/a.jpg"
printf '\xff\xd8\xff this photo was damaged' >"$work/photos/ab-damaged.jpg"
cp "$source/examples/photos/page-3.jpg" "$work/photos/b.jpg"
cp "$source/examples/photos/page-4.jpg" "$work/photos/c.jpg"
cp "$source/examples/photo-texts/page-1.txt" "$work/texts/page-1.txt"
cp "$source/examples/photo-texts/page-3.txt" "$work/texts/page-2.txt"
cp "$source/examples/photo-texts/page-4.txt" "$work/texts/page-3.txt"
case $case in
  scan) camera=(--camera-folder photos) ;;
  photo-payment) camera=(--camera-folder payment-camera) ;;
  *) camera=() ;;
esac
cd "$work"
XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config OMP_THREAD_LIMIT=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$app" "${camera[@]}" --output out --script "$scripts/$case.txt" \
  --shots "$work/shots" --wait-timeout 90000 | tee run.log
# The payment JSON the host printed.
printed_json() { sed -n '/^Payment JSON:$/,/^Payment received$/p' run.log | sed '1d;$d'; }
case $case in
  scan)
    grep -q '^PDF written: .*(3 pages)$' run.log
    qpdf --check out/Scan.pdf
    /usr/bin/python3 "$source/examples/check_text_layer.py" out/Scan.pdf texts --min-found 0.9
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
    test "$(grep -cx 'No payment data' run.log)" -eq 2
    ;;
esac
