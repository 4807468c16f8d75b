#!/usr/bin/python3
"""Draws the invoice evaluation set: German one-page invoices of many layouts, each as a clean 300 dpi
render and as a phone photo of about 3000 x 4000 pixels, with the printed truth of every field.

  /usr/bin/python3 tools/invoice-eval/make_invoice_set.py <out folder> [--count 64] [--no-photos]

Writes <out>/truth.json (one record per invoice: file names, layout choices and the printed
fields), <out>/pdf/inv-NN.pdf, <out>/render/inv-NN.png (300 dpi) and <out>/photo/inv-NN.jpg.
The same command gives the same set: every invoice draws its choices from its own seeded random
generator, and the photos from another one. Bank codes, BICs, postcodes and towns come from the
German bank code file of Debian's libktoblzcheck1v5; IBANs carry valid check digits.
Needs the Debian packages in tools/invoice-eval/debian-packages.txt.
"""
import argparse
import json
import multiprocessing
import subprocess
import sys
from pathlib import Path

from reportlab.lib.colors import Color, black
from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

sys.path.insert(0, str(Path(__file__).resolve().parent))
import german_data as data  # noqa: E402
import photo  # noqa: E402

BANK_FILE = "/usr/share/ktoblzcheck/blz_20200420.txt"
PAGE_W, PAGE_H = A4
DPI = 300

FONT_FILES = {
    "LiberationSans": "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "LiberationSans-Bold": "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "LiberationSerif": "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "LiberationSerif-Bold": "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "DejaVuSans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "DejaVuSans-Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "DejaVuSansCondensed": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "DejaVuSansCondensed-Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
}
FAMILIES = [("LiberationSans", "LiberationSans-Bold"), ("LiberationSerif", "LiberationSerif-Bold"),
            ("DejaVuSans", "DejaVuSans-Bold"), ("DejaVuSansCondensed", "DejaVuSansCondensed-Bold"),
            ("Helvetica", "Helvetica-Bold")]


def register_fonts():
    for name, path in FONT_FILES.items():
        pdfmetrics.registerFont(TTFont(name, path))


class Page:
    """A canvas addressed in millimetres from the top left, as a layout is planned."""

    def __init__(self, path, family):
        self.c = canvas.Canvas(str(path), pagesize=A4, invariant=1)
        self.regular, self.bold = family
        self.drawn = []  # every text with its box in millimetres, for the character error

    def text(self, x, y, s, size=10, bold=False, align="left", colour=black):
        c = self.c
        c.setFillColor(colour)
        c.setFont(self.bold if bold else self.regular, size)
        w = self.width(s, size, bold)
        x0 = x - w if align == "right" else x - w / 2 if align == "centre" else x
        pt = 25.4 / 72
        self.drawn.append([round(x0, 2), round(y - 0.8 * size * pt, 2), round(x0 + w, 2), round(y + 0.25 * size * pt, 2), s])
        yy = PAGE_H - y * mm
        if align == "right":
            c.drawRightString(x * mm, yy, s)
        elif align == "centre":
            c.drawCentredString(x * mm, yy, s)
        else:
            c.drawString(x * mm, yy, s)
        c.setFillColor(black)

    def lines(self, x, y, rows, size=10, leading=None, bold_first=False, align="left"):
        leading = leading or size * 0.45
        for i, row in enumerate(rows):
            self.text(x, y + i * leading, row, size, bold_first and i == 0, align)
        return y + len(rows) * leading

    def width(self, s, size, bold=False):
        return pdfmetrics.stringWidth(s, self.bold if bold else self.regular, size) / mm

    def rect(self, x, y, w, h, fill=None, stroke=True, width=0.5):
        c = self.c
        c.setLineWidth(width)
        if fill is not None:
            c.setFillColor(fill)
        c.rect(x * mm, PAGE_H - (y + h) * mm, w * mm, h * mm, stroke=1 if stroke else 0, fill=1 if fill is not None else 0)
        c.setFillColor(black)

    def hline(self, x1, x2, y, width=0.5):
        self.c.setLineWidth(width)
        self.c.line(x1 * mm, PAGE_H - y * mm, x2 * mm, PAGE_H - y * mm)

    def save(self):
        self.c.showPage()
        self.c.save()


# ---- Layout pieces: each draws one part of the letter from the invoice record ----

def letterhead(p, inv, rnd):
    s = inv["seller"]
    style = inv["layout"]["letterhead"]
    if style == "left":
        p.text(20, 22, s["name"], 17, bold=True)
        p.text(20, 28, "%s · %s %s" % (s["street"], s["zip"], s["town"]), 9)
    elif style == "centre":
        p.rect(0, 10, 210, 18, fill=inv["tint"], stroke=False)
        p.text(105, 21, s["name"], 16, bold=True, align="centre")
        p.text(105, 34, "%s  |  %s %s  |  Tel. %s" % (s["street"], s["zip"], s["town"], s["phone"]), 8.5,
               align="centre")
    elif style == "logo":
        p.rect(160, 12, 30, 16, fill=inv["tint"], stroke=False)
        p.text(175, 22.5, inv["initials"], 14, bold=True, align="centre", colour=Color(1, 1, 1))
        p.text(20, 20, s["name"], 15, bold=True)
        p.text(20, 26, s["slogan"], 9)
    else:  # right
        p.lines(190, 18, [s["name"], s["street"], "%s %s" % (s["zip"], s["town"]), "Tel. " + s["phone"],
                          s["mail"]], 9, leading=4.4, bold_first=True, align="right")


def recipient(p, inv):
    b = inv["buyer"]
    lay = inv["layout"]
    rows = [r for r in (b["salutation"], b["name"], b["street"], "%s %s" % (b["zip"], b["town"])) if r]
    if lay["window"]:
        s = inv["seller"]
        p.text(20, 50, "%s · %s · %s %s" % (s["name"], s["street"], s["zip"], s["town"]), 6.5)
        p.hline(20, 105, 51.2, 0.3)
        p.lines(20, 58, rows, 10.5, leading=4.8)
    else:
        p.lines(20, 46, rows, 10.5, leading=4.8)


def info_rows(inv):
    rows = [(inv["labels"]["number"], inv["number"])]
    if inv["labels"]["date"]:
        rows.append((inv["labels"]["date"], inv["date_text"]))
    if inv["customer"]:
        rows.append(inv["customer"])
    for extra in inv["info_extra"]:
        rows.append(extra)
    return rows


def info_block(p, inv):
    style = inv["layout"]["info"]
    rows = info_rows(inv)
    if style == "columns":
        y = 56
        for label, value in rows:
            p.text(125, y, label, 9)
            p.text(190, y, value, 9, align="right")
            y += 4.8
        return max(y, 84) + 12
    if style == "grid":
        y = 92
        w = 170 / len(rows)
        for i, (label, value) in enumerate(rows):
            x = 20 + i * w
            p.rect(x, y, w, 12, stroke=True, width=0.4)
            p.text(x + 2, y + 4.2, label, 7.5)
            p.text(x + 2, y + 9.6, value, 9.5, bold=True)
        return y + 22
    # inline: one line under the subject
    y = 96
    p.text(20, y, "   ·   ".join("%s %s" % (label, value) for label, value in rows), 8.5)
    return y + 10


def title(p, inv, y):
    p.text(20, y, inv["title"], 14, bold=True)
    y += 7
    if inv["place_date"]:
        p.text(190, y - 7, inv["place_date"], 9.5, align="right")
    for line in inv["intro"]:
        p.text(20, y, line, 9.5)
        y += 4.6
    return y + 4


def right_edge(inv):
    """The text column ends left of a sidebar."""
    return 150 if inv["layout"]["bank"] == "sidebar" else 190


def item_table(p, inv, y):
    style = inv["layout"]["table"]
    r = right_edge(inv)
    cols = [(20, "Pos.", "left"), (32, "Beschreibung", "left"), (r - 65, "Menge", "right"),
            (r - 35, "Einzelpreis", "right"), (r, "Gesamt", "right")]
    grey = Color(0.86, 0.86, 0.86)
    light = Color(0.94, 0.94, 0.94)
    h = 6.2
    width = r + 2 - 18
    if style == "shaded":
        p.rect(18, y - 4.6, width, h, fill=grey, stroke=False)
    if style == "boxed":
        p.rect(18, y - 4.6, width, h * (len(inv["items"]) + 1), stroke=True, width=0.4)
    for x, label, align in cols:
        p.text(x, y, label, 9, bold=True, align=align)
    if style in ("ruled", "striped"):
        p.hline(18, r + 2, y + 1.6, 0.6)
    y += h
    for i, item in enumerate(inv["items"]):
        if style == "striped" and i % 2 == 0:
            p.rect(18, y - 4.6, width, h, fill=light, stroke=False)
        if style == "boxed":
            p.hline(18, r + 2, y - 4.6, 0.3)
        values = [str(i + 1), item["text"], item["qty_text"], item["price_text"], item["total_text"]]
        for (x, _, align), v in zip(cols, values):
            p.text(x, y, v, 9, align=align)
        if style == "ruled":
            p.hline(18, r + 2, y + 1.6, 0.25)
        y += h
    return y + 4


def totals(p, inv, y):
    r = right_edge(inv)
    for label, value, bold in inv["totals"]:
        p.text(r - 72, y, label, 9.5, bold=bold)
        p.text(r, y, value, 9.5, bold=bold, align="right")
        if bold:
            p.hline(r - 72, r, y - 4.4, 0.4)
        y += 5.2
    return y + 3


def notes(p, inv, y):
    for line in inv["notes"]:
        p.text(20, y, line, 9.5)
        y += 4.8
    return y + 2


def bank_lines(inv):
    rows = []
    for acc in inv["accounts"]:
        rows += [acc["bank"], "IBAN " + acc["iban_text"], "BIC " + acc["bic"]]
    return rows


def payment(p, inv, y):
    style = inv["layout"]["bank"]
    s = inv["seller"]
    if style == "box":
        rows = [("Empfänger", s["name"])]
        for acc in inv["accounts"]:
            rows += [("IBAN", acc["iban_text"]), ("BIC", acc["bic"]), ("Bank", acc["bank"])]
        if not inv["paid"]:
            rows.append(("Betrag", inv["due_text"]))
        if inv["reference"]:
            rows.append(("Verwendungszweck", inv["reference"]))
        height = 9 + 5 * len(rows)
        p.rect(20, y, 120, height, stroke=True, width=0.6)
        p.text(23, y + 5.5, "Zahlungsinformationen", 9.5, bold=True)
        yy = y + 11
        for label, value in rows:
            p.text(23, yy, label, 9)
            p.text(58, yy, value, 9)
            yy += 5
        return y + height + 5
    if style == "text":
        acc = inv["accounts"][0]
        text = inv["pay_text"]
        for line in text:
            p.text(20, y, line, 9.5)
            y += 4.8
        return y + 2
    return y


def footer(p, inv):
    s = inv["seller"]
    style = inv["layout"]["bank"]
    p.hline(20, 190, 268, 0.3)
    blocks = [[s["name"], s["street"], "%s %s" % (s["zip"], s["town"])],
              ["Tel. " + s["phone"], s["mail"], s["web"]],
              inv["register"]]
    if style == "footer":
        blocks.insert(2, bank_lines(inv)[:6])
    # Each column as wide as its longest line, the gaps shared out over the width.
    size = 7
    widths = [max(p.width(r, size) for r in rows) for rows in blocks]
    while sum(widths) + 4 * (len(blocks) - 1) > 170:
        size -= 0.25
        widths = [max(p.width(r, size) for r in rows) for rows in blocks]
    gap = (170 - sum(widths)) / (len(blocks) - 1)
    x = 20
    for rows, width in zip(blocks, widths):
        p.lines(x, 272, rows, size, leading=size * 0.47)
        x += width + gap


def sidebar(p, inv):
    s = inv["seller"]
    rows = [s["name"], s["street"], "%s %s" % (s["zip"], s["town"]), "", "Telefon", s["phone"], "", "Bankverbindung"]
    rows += bank_lines(inv)
    p.lines(158, 120, rows, 7.5, leading=3.8)


def draw(inv, path):
    p = Page(path, FAMILIES[inv["layout"]["font"]])
    letterhead(p, inv, None)
    recipient(p, inv)
    y = info_block(p, inv)
    y = title(p, inv, y)
    y = item_table(p, inv, y)
    y = totals(p, inv, y)
    y = notes(p, inv, y)
    y = payment(p, inv, y)
    if inv["closing"]:
        p.text(20, y + 2, inv["closing"], 9.5)
    if inv["layout"]["bank"] == "sidebar":
        sidebar(p, inv)
    footer(p, inv)
    p.save()
    return p.drawn


def render(pdf, png):
    stem = str(png)[:-4]
    subprocess.run(["pdftoppm", "-r", str(DPI), "-png", "-singlefile", str(pdf), stem], check=True)


def render_and_photograph(job):
    n, out, files, photos = job
    render(out / files["pdf"], out / files["render"])
    if photos:
        photo.photograph(out / files["render"], out / files["photo"], seed=1000 + n)
    return Path(files["pdf"]).stem


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=64)
    parser.add_argument("--no-photos", action="store_true")
    parser.add_argument("--jobs", type=int, default=3, help="renders and photos made at a time")
    parser.add_argument("--only", nargs="*", help="invoice numbers (1-based) to render and photograph again")
    args = parser.parse_args()
    out = Path(args.out)
    for sub in ("pdf", "render", "photo"):
        (out / sub).mkdir(parents=True, exist_ok=True)
    register_fonts()
    banks = data.read_banks(BANK_FILE)
    records = []
    work = []
    for n in range(1, args.count + 1):
        inv = data.make_invoice(n, banks)
        name = "inv-%02d" % n
        inv["files"] = {"pdf": "pdf/%s.pdf" % name, "render": "render/%s.png" % name, "photo": "photo/%s.jpg" % name}
        records.append(inv)
        inv["texts"] = draw(inv, out / inv["files"]["pdf"])
        if not args.only or str(n) in args.only:
            work.append((n, out, inv["files"], not args.no_photos))
    with multiprocessing.Pool(args.jobs) as pool:
        for name in pool.imap(render_and_photograph, work):
            print(name, flush=True)
    with open(out / "truth.json", "w", encoding="utf-8") as f:
        json.dump([{"name": Path(r["files"]["pdf"]).stem, "files": r["files"], "layout": r["layout"],
                    "truth": r["truth"], "texts": r.get("texts", [])} for r in records], f, ensure_ascii=False,
                  indent=1)


if __name__ == "__main__":
    main()
