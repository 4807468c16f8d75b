#!/usr/bin/python3
"""Draws the invoice evaluation set: German one-page invoices of many layouts, each as a clean 300 dpi
render and as a phone photo of about 3000 x 4000 pixels, with the printed truth of every field.

  /usr/bin/python3 tools/invoice-eval/make_invoice_set.py <out folder> [--part dev|heldout] [--count N]
                                                         [--no-photos]

Writes <out>/truth.json (one record per invoice: file names, layout choices and the printed
fields), <out>/pdf/<name>.pdf, <out>/render/<name>.png (300 dpi) and <out>/photo/<name>.jpg, the
names inv-NN for the development part and held-NN for the held-out part. The same command gives the
same set: every invoice draws its choices from its own seeded random generator, and the photos from
another one; the two parts have seed ranges and photo profiles of their own (photo.py). Bank codes, BICs, postcodes and towns come from the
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
    "DejaVuSerif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "DejaVuSerif-Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
}
FAMILIES = [("LiberationSans", "LiberationSans-Bold"), ("LiberationSerif", "LiberationSerif-Bold"),
            ("DejaVuSans", "DejaVuSans-Bold"), ("DejaVuSansCondensed", "DejaVuSansCondensed-Bold"),
            ("Helvetica", "Helvetica-Bold"), ("Times-Roman", "Times-Bold"), ("DejaVuSerif", "DejaVuSerif-Bold"),
            ("Courier", "Courier-Bold")]
assert len(FAMILIES) == data.FONT_COUNT
TINTS = [Color(1, 0.98, 0.88), Color(0.9, 0.95, 1), Color(0.93, 0.93, 0.93), Color(0.92, 0.98, 0.92)]


def register_fonts():
    for name, path in FONT_FILES.items():
        pdfmetrics.registerFont(TTFont(name, path))


class Page:
    """A canvas addressed in millimetres from the top left, as a layout is planned."""

    def __init__(self, path, family, scale=1.0):
        self.c = canvas.Canvas(str(path), pagesize=A4, invariant=1)
        self.regular, self.bold = family
        self.scale = scale  # every text size, small print below 1 (never below 6.5 pt, a footer's smallest)
        self.drawn = []  # every text with its box in millimetres, for the character error

    def scaled(self, size):
        return max(min(size, 6.5), size * self.scale)

    def text(self, x, y, s, size=10, bold=False, align="left", colour=black):
        w = self.width(s, size, bold)
        size = self.scaled(size)
        c = self.c
        c.setFillColor(colour)
        c.setFont(self.bold if bold else self.regular, size)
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
        leading = (leading or size * 0.45) * self.scale
        for i, row in enumerate(rows):
            self.text(x, y + i * leading, row, size, bold_first and i == 0, align)
        return y + len(rows) * leading

    def width(self, s, size, bold=False):
        return pdfmetrics.stringWidth(s, self.bold if bold else self.regular, self.scaled(size)) / mm

    def paragraph(self, x, y, text, width, size=9.5):
        """The text wrapped at blanks to the width; returns the y below it."""
        line = ""
        for word in text.split(" "):
            if line and self.width(line + " " + word, size) > width:
                self.text(x, y, line, size)
                y += size * 0.5 * self.scale
                line = word
            else:
                line = (line + " " + word).strip()
        if line:
            self.text(x, y, line, size)
            y += size * 0.5 * self.scale
        return y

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

def town_line(s):
    return "%s%s %s" % (s["zip_prefix"], s["zip"], s["town"])


def ground(p, inv):
    """A tinted sheet, or tinted boxes behind the info block and the payment part."""
    style = inv["layout"]["ground"]
    tint = TINTS[int(inv["initials"].encode()[0]) % len(TINTS)] if inv["initials"] else TINTS[0]
    if style == "tinted":
        p.rect(0, 0, 210, 297, fill=tint, stroke=False)
    elif style == "boxes":
        p.rect(118, 48, 76, 40, fill=tint, stroke=False)
        p.rect(18, 196, 174, 50, fill=tint, stroke=False)


def letterhead(p, inv, rnd):
    s = inv["seller"]
    style = inv["layout"]["letterhead"]
    if style == "left":
        p.text(20, 22, s["name"], 17, bold=True)
        p.text(20, 28, "%s · %s" % (s["street"], town_line(s)), 9)
    elif style == "centre":
        p.rect(0, 10, 210, 18, fill=inv["tint"], stroke=False)
        p.text(105, 21, s["name"], 16, bold=True, align="centre")
        p.text(105, 34, "%s  |  %s  |  Tel. %s" % (s["street"], town_line(s), s["phone"]), 8.5,
               align="centre")
    elif style == "logo":
        p.rect(160, 12, 30, 16, fill=inv["tint"], stroke=False)
        p.text(175, 22.5, inv["initials"], 14, bold=True, align="centre", colour=Color(1, 1, 1))
        p.text(20, 20, s["name"], 15, bold=True)
        p.text(20, 26, s["slogan"], 9)
    elif style == "banner":  # name and address in white on a dark band across the page
        p.rect(0, 8, 210, 24, fill=inv["tint"], stroke=False)
        p.text(20, 19, s["name"], 16, bold=True, colour=Color(1, 1, 1))
        p.text(20, 27, "%s · %s · %s" % (s["street"], town_line(s), s["phone"]), 8.5, colour=Color(1, 1, 1))
    elif style == "logo-left":
        p.rect(20, 12, 18, 18, fill=inv["tint"], stroke=False)
        p.text(29, 23.5, inv["initials"], 13, bold=True, align="centre", colour=Color(1, 1, 1))
        p.text(42, 19, s["name"], 14, bold=True)
        p.text(42, 25, "%s, %s" % (s["street"], town_line(s)), 8.5)
        p.text(42, 29.5, "Tel. %s · %s" % (s["phone"], s["mail"]), 8.5)
    elif style == "owner":
        p.text(20, 20, s["name"], 18, bold=True, colour=inv["tint"])
        p.text(20, 26, s["owner"], 9.5)
        p.text(190, 20, s["street"], 8.5, align="right")
        p.text(190, 24, town_line(s), 8.5, align="right")
        p.text(190, 28, s["phone"], 8.5, align="right")
    else:  # right
        p.lines(190, 18, [s["name"], s["street"], town_line(s), "Tel. " + s["phone"],
                          s["mail"]], 9, leading=4.4, bold_first=True, align="right")


def recipient(p, inv):
    b = inv["buyer"]
    lay = inv["layout"]
    rows = [r for r in (b["salutation"], b["name"], b["street"], "%s %s" % (b["zip"], b["town"])) if r]
    if lay["window"]:
        s = inv["seller"]
        p.text(20, 50, "%s · %s · %s" % (s["name"], s["street"], town_line(s)), 6.5)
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
    if style == "labelled":  # "Label: value" as one text each, in a box at the right
        y = 58
        for label, value in rows:
            p.text(125, y, "%s: %s" % (label.rstrip(":"), value), 9)
            y += 4.6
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
    if style == "wide" and r == 190:  # a table across the page: article numbers, units and tax rates
        cols = [(20, "Art.-Nr.", "left"), (40, "Bezeichnung", "left"), (r - 78, "Menge", "right"),
                (r - 74, "Einh.", "left"), (r - 38, "Einzelpreis", "right"), (r - 24, "USt.", "right"),
                (r, "Gesamt", "right")]
    grey = Color(0.86, 0.86, 0.86)
    light = Color(0.94, 0.94, 0.94)
    h = 6.2 * max(0.85, p.scale)
    width = r + 2 - 18
    if style == "shaded":
        p.rect(18, y - 4.6, width, h, fill=grey, stroke=False)
    if style == "boxed":
        p.rect(18, y - 4.6, width, h * (len(inv["items"]) + 1), stroke=True, width=0.4)
    for x, label, align in cols:
        p.text(x, y, label, 9, bold=True, align=align)
    if style in ("ruled", "striped", "wide"):
        p.hline(18, r + 2, y + 1.6, 0.6)
    y += h
    for i, item in enumerate(inv["items"]):
        if style == "striped" and i % 2 == 0:
            p.rect(18, y - 4.6, width, h, fill=light, stroke=False)
        if style == "boxed":
            p.hline(18, r + 2, y - 4.6, 0.3)
        values = [str(i + 1), item["text"], item["qty_text"], item["price_text"], item["total_text"]]
        if len(cols) == 7:
            values = ["%d-%03d" % (len(item["text"]) * 37 % 900 + 100, i + 1), item["text"], item["qty_text"],
                      "Std." if "Std." in item["text"] else "Stk.", item["price_text"], inv["rate_text"],
                      item["total_text"]]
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
        y += 5.2 * max(0.85, p.scale)
    return y + 3


def notes(p, inv, y):
    for line in inv["notes"]:
        p.text(20, y, line, 9.5)
        y += 4.8 * max(0.85, p.scale)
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
            rows.append((inv["reference_label"], inv["reference"]))
        height = 9 + 5 * len(rows)
        p.rect(20, y, 120, height, stroke=True, width=0.6)
        p.text(23, y + 5.5, "Zahlungsinformationen", 9.5, bold=True)
        yy = y + 11
        for label, value in rows:
            p.text(23, yy, label, 9)
            p.text(23 + max(35, p.width(label, 9) + 3), yy, value, 9)
            yy += 5
        return y + height + 5
    if style == "running" and not inv["paid"]:
        return p.paragraph(20, y, inv["pay_text"][0], right_edge(inv) - 20) + 2
    if style in ("text", "running"):
        for line in inv["pay_text"]:
            p.text(20, y, line, 9.5)
            y += 4.8
        return y + 2
    if style == "bank-table":  # labels above values, in a ruled table
        heads = ["Kontoinhaber", "Kreditinstitut", "IBAN", "BIC"]
        xs = [20, 62, 104, 160]
        room = [40, 40, 54, 30]  # each column's width less a gap
        p.hline(18, 192, y - 4.2, 0.5)
        for x, head in zip(xs, heads):
            p.text(x, y, head, 8, bold=True)
        p.hline(18, 192, y + 1.5, 0.3)
        for acc in inv["accounts"]:
            y += 5
            for x, width, value in zip(xs, room, [s["name"], acc["bank"], acc["iban_text"], acc["bic"]]):
                size = 8
                while p.width(value, size) > width and size > 5:
                    size -= 0.25
                p.text(x, y, value, size)
        p.hline(18, 192, y + 1.8, 0.5)
        y += 7
        if inv["reference"] and not inv["paid"]:
            p.text(20, y, "%s: %s" % (inv["reference_label"], inv["reference"]), 9)
            y += 6
        return y
    return y


def footer(p, inv):
    s = inv["seller"]
    style = inv["layout"]["bank"]
    p.hline(20, 190, 268, 0.3)
    if style == "footer-line":  # the bank details in one small line above the footer
        text = "   ·   ".join("Bankverbindung: %s · IBAN: %s · BIC: %s" % (a["bank"], a["iban_text"], a["bic"])
                              for a in inv["accounts"])
        size = 7
        while p.width(text, size) > 170:
            size -= 0.25
        p.text(105, 265.5, text, size, align="centre")
    blocks = [[s["name"], s["street"], town_line(s)],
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
    rows = [s["name"], s["street"], town_line(s), "", "Telefon", s["phone"], "", "Bankverbindung"]
    rows += bank_lines(inv)
    p.lines(158, 120, rows, 7.5, leading=3.8)


def draw(inv, path):
    p = Page(path, FAMILIES[inv["layout"]["font"]], inv["layout"]["scale"])
    ground(p, inv)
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


PARTS = {  # name stem, first seed of the photos, default count
    "dev": ("inv", 1000, 96),
    "heldout": ("held", 77000, 64),
}


def render_and_photograph(job):
    n, out, files, photos, part = job
    render(out / files["pdf"], out / files["render"])
    if photos:
        photo.photograph(out / files["render"], out / files["photo"], seed=PARTS[part][1] + n, profile=part)
    return Path(files["pdf"]).stem


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--part", choices=sorted(PARTS), default="dev",
                        help="the development part, on which rules and settings are chosen, or the held-out part")
    parser.add_argument("--count", type=int, help="invoices to draw (96 for dev, 64 for heldout)")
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
    stem, _, count = PARTS[args.part]
    for n in range(1, (args.count or count) + 1):
        inv = data.make_invoice(n, banks, args.part)
        name = "%s-%02d" % (stem, n)
        inv["files"] = {"pdf": "pdf/%s.pdf" % name, "render": "render/%s.png" % name, "photo": "photo/%s.jpg" % name}
        records.append(inv)
        inv["texts"] = draw(inv, out / inv["files"]["pdf"])
        if not args.only or str(n) in args.only:
            work.append((n, out, inv["files"], not args.no_photos, args.part))
    with multiprocessing.Pool(args.jobs) as pool:
        for name in pool.imap(render_and_photograph, work):
            print(name, flush=True)
    with open(out / "truth.json", "w", encoding="utf-8") as f:
        json.dump([{"name": Path(r["files"]["pdf"]).stem, "files": r["files"], "layout": r["layout"],
                    "truth": r["truth"], "texts": r.get("texts", [])} for r in records], f, ensure_ascii=False,
                  indent=1)


if __name__ == "__main__":
    main()
