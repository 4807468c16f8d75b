#!/usr/bin/python3
"""Compares the text layer of a PDF with the known text of its pages: for page n, the words of
pdftotext's page n against <texts folder>/page-<n>.txt. Prints per page the share of the known
words found in the text layer, the word error rate and the character error rate (edit distances
over the known words and characters), then the totals as one JSON line.

    check_text_layer.py <pdf> <texts folder> [--min-found 0.95] [--ignore-gaps]

Exit status 1 when a page's share of found words is below --min-found (default 0: no bar), when a
known page is missing from the PDF (each such page is named) or when the PDF cannot be read. With
--ignore-gaps a known word also counts as found when it stands in the page's text with the word
gaps taken out: text extractors join neighbouring words when the invisible words overrun their
boxes, which depends on the viewer's font metrics rather than on the words recognised."""
import argparse
import collections
import json
import pathlib
import subprocess
import sys


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        current = [i]
        for j, y in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x != y)))
        previous = current
    return previous[-1]


def page_count(pdf):
    out = subprocess.run(["pdfinfo", str(pdf)], capture_output=True)
    if out.returncode != 0:
        sys.exit(f"check_text_layer: {pdf} cannot be read: {out.stderr.decode('utf-8', 'replace').strip()}")
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def page_text(pdf, page):
    out = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-enc", "UTF-8", str(pdf), "-"],
                         check=True, capture_output=True)
    return out.stdout.decode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pdf")
    parser.add_argument("texts")
    parser.add_argument("--min-found", type=float, default=0.0)
    parser.add_argument("--ignore-gaps", action="store_true")
    args = parser.parse_args()
    known_files = {int(p.stem[len("page-"):]): p for p in pathlib.Path(args.texts).glob("page-*.txt")
                   if p.stem[len("page-"):].isdigit()}
    pages = page_count(args.pdf)
    totals = collections.Counter()
    status = 0
    for page, known_file in sorted(known_files.items()):
        if page > pages:
            print(f"page {page}: missing, the PDF has {pages} pages")
            status = 1
            continue
        known = known_file.read_text(encoding="utf-8").split()
        if not known:
            # A page known to be blank has no word to look for.
            print(f"page {page}: no known words in {known_file.name}, not compared")
            continue
        text = page_text(args.pdf, page)
        found = text.split()
        left = collections.Counter(found)
        joined = "".join(found)
        matched = 0
        for word in known:
            if left[word] > 0:
                left[word] -= 1
                matched += 1
            elif args.ignore_gaps and word in joined:
                matched += 1
        word_errors = edit_distance(known, found)
        char_errors = edit_distance(" ".join(known), " ".join(found))
        chars = len(" ".join(known))
        share = matched / len(known)
        print(f"page {page}: {matched}/{len(known)} words found ({share:.1%}), "
              f"word error rate {word_errors / len(known):.1%}, character error rate {char_errors / chars:.1%}")
        totals.update(words=len(known), found=matched, word_errors=word_errors, chars=chars, char_errors=char_errors)
        if share < args.min_found:
            status = 1
    if totals["words"]:
        print(json.dumps({"words": totals["words"], "found": totals["found"] / totals["words"],
                          "wer": totals["word_errors"] / totals["words"],
                          "cer": totals["char_errors"] / totals["chars"]}))
    return status


if __name__ == "__main__":
    sys.exit(main())
