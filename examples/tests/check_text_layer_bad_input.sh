#!/usr/bin/env bash
# The text-layer check with input it must refuse plainly: known texts for more pages than the PDF
# has (the missing pages named, the pages there still compared), a blank known page, and a file
# that is no PDF.
#   check_text_layer_bad_input.sh <check_text_layer.py> <scratch folder>
set -uo pipefail
check="$1" scratch="$2"
rm -rf "$scratch" && mkdir -p "$scratch/texts"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A one-page PDF whose text layer reads "Muster Firma", its cross-reference offsets counted.
/usr/bin/python3 - "$scratch/one-page.pdf" <<'EOF'
import sys
content = b"BT /F1 24 Tf 72 700 Td (Muster Firma) Tj ET"
objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
           b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
           b" /Resources << /Font << /F1 5 0 R >> >> >>",
           b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
pdf = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(pdf)
pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(pdf)
EOF
echo "Muster Firma" >"$scratch/texts/page-1.txt"
echo "Seite zwei" >"$scratch/texts/page-2.txt"
echo "Seite drei" >"$scratch/texts/page-3.txt"

out=$(/usr/bin/python3 "$check" "$scratch/one-page.pdf" "$scratch/texts" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "too few pages: status $status, expected 1: $out"
grep -qx "page 1: 2/2 words found (100.0%).*" <<<"$out" || fail "too few pages: page 1 not compared: $out"
for page in 2 3; do
  grep -qx "page $page: missing, the PDF has 1 pages" <<<"$out" || fail "too few pages: page $page not named: $out"
done

# A page known to be blank and a stray file beside the texts are no reason to fail.
mkdir -p "$scratch/blank" && : >"$scratch/blank/page-1.txt" && echo "x" >"$scratch/blank/page-notes.txt"
out=$(/usr/bin/python3 "$check" "$scratch/one-page.pdf" "$scratch/blank" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "blank page: status $status, expected 0: $out"
grep -qx "page 1: no known words in page-1.txt, not compared" <<<"$out" || fail "blank page: not said: $out"
if grep -q Traceback <<<"$out"; then fail "blank page: a traceback: $out"; fi

printf 'no pdf' >"$scratch/broken.pdf"
out=$(/usr/bin/python3 "$check" "$scratch/broken.pdf" "$scratch/texts" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "no PDF: status $status, expected 1: $out"
grep -q "^check_text_layer: .*broken.pdf cannot be read" <<<"$out" || fail "no PDF: no message: $out"

if grep -q Traceback <<<"$out"; then fail "a traceback: $out"; fi
[ "$failures" -eq 0 ] && echo "all cases passed"
exit "$((failures > 0))"
