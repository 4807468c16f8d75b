#!/usr/bin/python3
"""Renders short invoices, reads them with Tesseract and writes the word boxes as page text files.

The files go to core/analysis/tests/data/invoices/<name>.dat (page text format: 12-byte header,
word records, NUL-terminated UTF-8 texts); the tests read them and never run Tesseract.
Remake them with:  /usr/bin/python3 tools/invoice-pages/make_invoice_pages.py [name ...]
Needs the Debian packages in tools/invoice-pages/debian-packages.txt (install them with
tools/setup-debian.sh tools/invoice-pages/debian-packages.txt); the tests do not.
"""
import csv
import os
import struct
import subprocess
import sys
import tempfile

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "core", "analysis", "tests", "data", "invoices")
DPI = 300


def header(c, title, number, date):
    c.setFont("Helvetica", 9)
    c.drawString(20 * mm, 275 * mm, "Muster Technik GmbH - Hauptstrasse 12 - 80331 Muenchen")
    c.setFont("Helvetica", 11)
    for i, line in enumerate(["Firma", "Beispiel AG", "Lindenweg 5", "10115 Berlin"]):
        c.drawString(20 * mm, (250 - 6 * i) * mm, line)
    c.setFont("Helvetica-Bold", 16)
    c.drawString(20 * mm, 205 * mm, title)
    c.setFont("Helvetica", 11)
    c.drawString(120 * mm, 250 * mm, "Rechnungsnummer: " + number)
    c.drawString(120 * mm, 244 * mm, "Rechnungsdatum: " + date)
    c.drawString(120 * mm, 238 * mm, "Telefon: 089/123456-0")


def items(c, rows, y=190):
    c.setFont("Helvetica", 11)
    c.drawString(20 * mm, y * mm, "Pos")
    c.drawString(35 * mm, y * mm, "Artikel")
    c.drawRightString(185 * mm, y * mm, "Preis")
    for i, (text, price) in enumerate(rows):
        yy = (y - 8 - 7 * i) * mm
        c.drawString(20 * mm, yy, str(i + 1))
        c.drawString(35 * mm, yy, text)
        c.drawRightString(185 * mm, yy, price)


def totals_column(c, lines, y=140):
    c.setFont("Helvetica", 11)
    for i, (label, value) in enumerate(lines):
        yy = (y - 7 * i) * mm
        c.drawString(120 * mm, yy, label)
        c.drawRightString(185 * mm, yy, value)


def totals_table(c, values, y=140):
    c.setFont("Helvetica", 11)
    for x, label, value in zip((125, 155, 185), ("Netto", "MwSt", "Brutto"), values):
        c.drawRightString(x * mm, y * mm, label)
        c.drawRightString(x * mm, (y - 7) * mm, value)


def ibans(c, lines, y=40):
    c.setFont("Helvetica", 10)
    for i, line in enumerate(lines):
        c.drawString(20 * mm, (y - 6 * i) * mm, line)


def letter(c):
    header(c, "Rechnung", "RE-2024-0815", "12.03.2024")
    items(c, [("Beratung", "60,00"), ("Montage", "40,00")])
    totals_column(c, [("Netto", "100,00"), ("MwSt 19 %", "19,00"), ("Brutto", "119,00")])
    ibans(c, ["IBAN: DE89 3704 0044 0532 0130 00"])


def table(c):
    header(c, "Rechnung", "4711", "05.04.2024")
    items(c, [("Wartung", "250,00")])
    totals_table(c, ("250,00", "47,50", "297,50"))
    ibans(c, ["IBAN: DE02 1203 0000 0000 2020 51"])


def thousands(c):
    header(c, "Rechnung", "2024-117", "28.02.2024")
    items(c, [("Serveranlage", "1.200,00"), ("Installation", "1.300,00")])
    totals_column(c, [("Nettobetrag", "2.500,00"), ("Umsatzsteuer 19 %", "475,00"),
                      ("Rechnungsbetrag", "2.975,00")])
    ibans(c, ["IBAN: DE89 3704 0044 0532 0130 00"])


def two_ibans(c):
    header(c, "Rechnung", "R-88231", "15.01.2024")
    items(c, [("Lizenz", "80,00")])
    totals_column(c, [("Netto", "80,00"), ("MwSt 19 %", "15,20"), ("Brutto", "95,20")])
    ibans(c, ["Sparkasse IBAN: DE89 3704 0044 0532 0130 00",
              "Volksbank IBAN: DE02 1203 0000 0000 2020 51"])


def credit_note(c):
    header(c, "Gutschrift", "GS-2024-12", "20.03.2024")
    items(c, [("Rueckgabe Artikel", "50,00")])
    totals_column(c, [("Netto", "50,00"), ("MwSt 19 %", "9,50"), ("Brutto", "59,50")])
    ibans(c, ["IBAN: DE02 1203 0000 0000 2020 51"])


def seven_percent(c):
    header(c, "Rechnung", "B-3307", "02.05.2024")
    items(c, [("Fachbuch", "200,00")])
    totals_column(c, [("Nettobetrag", "200,00"), ("MwSt 7 %", "14,00"), ("Gesamtbrutto", "214,00")])
    ibans(c, ["IBAN: DE02 1203 0000 0000 2020 51"])


def two_columns(c):
    c.setFont("Helvetica-Bold", 16)
    c.drawString(20 * mm, 265 * mm, "Jahresbericht 2024")
    c.setFont("Helvetica", 11)
    left = ["Umsatz stieg deutlich", "im zweiten Quartal", "dank neuer Kunden", "aus dem Handel",
            "und der Industrie", "im ganzen Land"]
    right = ["Kosten sanken leicht", "durch bessere Planung", "der Lieferketten", "und weniger Ausschuss",
             "in allen Werken", "seit dem Sommer"]
    for i, (l, r) in enumerate(zip(left, right)):
        c.drawString(20 * mm, (250 - 6 * i) * mm, "Links-%d %s" % (i + 1, l))
        c.drawString(110 * mm, (250 - 6 * i) * mm, "Rechts-%d %s" % (i + 1, r))


LAYOUTS = {"letter": letter, "table": table, "thousands": thousands, "two_ibans": two_ibans,
           "credit_note": credit_note, "seven_percent": seven_percent, "two_columns": two_columns}


def page_text_file(words, width, height):
    texts = b""
    records = b""
    for text, left, top, right, bottom in words:
        data = text.encode("utf-8")[:255]
        records += struct.pack("<HHHHBBBB", bottom, left, right, len(texts), len(data), 255,
                               (bottom - top) & 0xFF, 0)
        texts += data + b"\0"
    return (struct.pack("<IIHH", 0xFFFFFFFF, 10001, width, height) + struct.pack("<I", len(words)) +
            records + struct.pack("<I", len(texts)) + texts)


def recognise(png):
    tsv = subprocess.run(["tesseract", png, "stdout", "-l", "deu", "--psm", "3", "tsv"],
                         check=True, capture_output=True, text=True).stdout
    words = []
    for row in csv.DictReader(tsv.splitlines(), delimiter="\t", quoting=csv.QUOTE_NONE):
        text = (row.get("text") or "").strip()
        if row["level"] != "5" or not text:
            continue
        left, top = int(row["left"]), int(row["top"])
        words.append((text, left, top, left + int(row["width"]), top + int(row["height"])))
    return words


def din_letter(c, sender_line, recipient, number, date, footer=None, right_top=None):
    """A letter laid out after DIN 5008: sender line and recipient in the window (45 and 50 mm from
    the top), the company address in the footer and, when given, a block at the top right."""
    top = 297
    c.setFont("Helvetica", 8)
    c.drawString(25 * mm, (top - 45) * mm, sender_line)
    c.setFont("Helvetica", 11)
    for i, line in enumerate(recipient):
        c.drawString(25 * mm, (top - 52 - 5 * i) * mm, line)
    if right_top:
        for i, line in enumerate(right_top):
            c.drawString(125 * mm, (top - 20 - 5 * i) * mm, line)
    c.drawString(125 * mm, (top - 60) * mm, "Rechnungsnummer: " + number)
    c.drawString(125 * mm, (top - 66) * mm, "Datum: " + date)
    c.setFont("Helvetica-Bold", 14)
    c.drawString(25 * mm, (top - 100) * mm, "Rechnung")
    items(c, [("Leistung laut Auftrag", "100,00")], y=180)
    totals_column(c, [("Netto", "100,00"), ("MwSt 19 %", "19,00"), ("Brutto", "119,00")], y=150)
    if footer:
        c.setFont("Helvetica", 8)
        c.drawString(25 * mm, 15 * mm, footer)


def addr_umlauts(c):
    din_letter(c, "B\u00e4ckerei M\u00fcller GmbH \u00b7 K\u00f6nigstra\u00dfe 17 \u00b7 70173 Stuttgart",
               ["J\u00fcrgen Wei\u00df", "Schlo\u00dfallee 3", "50667 K\u00f6ln"], "BM-2024-031", "08.04.2024",
               footer="B\u00e4ckerei M\u00fcller GmbH \u00b7 K\u00f6nigstra\u00dfe 17 \u00b7 70173 Stuttgart \u00b7 "
                      "Amtsgericht Stuttgart HRB 1234")


def addr_short_street(c):
    din_letter(c, "Schneider & Partner GmbH & Co. KG - Bahnhofstr. 42 - 60329 Frankfurt",
               ["Frau Anna Sch\u00e4fer", "c/o Becker", "Gartenweg 8", "04109 Leipzig"], "SP-7781", "11.04.2024",
               right_top=["Schneider & Partner GmbH & Co. KG", "Bahnhofstr. 42", "60329 Frankfurt"])


def addr_country(c):
    din_letter(c, "Weber Elektro e.K. - Am Markt 5 - D-80331 M\u00fcnchen",
               ["Hofmann GmbH & Co. KG", "Industriestr. 12a", "D-28195 Bremen"], "WE-1009", "15.04.2024",
               footer="Weber Elektro e.K. - Am Markt 5 - D-80331 M\u00fcnchen - Telefon 089 445566")


def addr_care_of(c):
    din_letter(c, "Gr\u00fcnwald M\u00f6bel GmbH \u00b7 M\u00fchlenweg 9 \u00b7 90402 N\u00fcrnberg",
               ["Thomas Kr\u00fcger", "c/o Schulze", "Lindenstra\u00dfe 4", "01067 Dresden"], "GM-5520", "22.04.2024",
               right_top=["Gr\u00fcnwald M\u00f6bel GmbH", "M\u00fchlenweg 9", "90402 N\u00fcrnberg"])


LAYOUTS.update({"addr_umlauts": addr_umlauts, "addr_short_street": addr_short_street,
                "addr_country": addr_country, "addr_care_of": addr_care_of})


def letterhead_running_text(c):
    """The firm's name at the top left over its owner's line, its address right-aligned at the top right,
    the bank account in running text without a label, and a reference of two numbers."""
    top = 297
    c.setFont("Helvetica-Bold", 17)
    c.drawString(20 * mm, (top - 20) * mm, "Ingenieurb\u00fcro Lehmann")
    c.setFont("Helvetica", 9.5)
    c.drawString(20 * mm, (top - 26) * mm, "Inh. Anja Lehmann")
    c.setFont("Helvetica", 8.5)
    for i, line in enumerate(["Hauptstra\u00dfe 12", "94474 Vilshofen an der Donau", "08541 690909-26"]):
        c.drawRightString(190 * mm, (top - 20 - 4 * i) * mm, line)
    c.setFont("Helvetica", 11)
    for i, line in enumerate(["Herrn", "J\u00fcrgen G\u00fcnther", "\u00dcberseering 30", "60311 Frankfurt am Main"]):
        c.drawString(20 * mm, (top - 52 - 5 * i) * mm, line)
    c.drawString(125 * mm, (top - 60) * mm, "Rechnungsnummer: RE-2024-3868")
    c.drawString(125 * mm, (top - 66) * mm, "Datum: 18.11.2024")
    c.setFont("Helvetica-Bold", 14)
    c.drawString(20 * mm, (top - 100) * mm, "Rechnung")
    items(c, [("Beratung", "100,00")], y=180)
    totals_column(c, [("Netto", "100,00"), ("MwSt 19 %", "19,00"), ("Brutto", "119,00")], y=150)
    c.setFont("Helvetica", 10)
    c.drawString(20 * mm, 110 * mm, "Bitte \u00fcberweisen Sie den Betrag auf unser Konto DE89 3704 0044 0532 0130 00 bei der")
    c.drawString(20 * mm, 105 * mm, "Commerzbank (BIC COBADEFFXXX).")
    c.drawString(20 * mm, 99 * mm, "Verwendungszweck: 3935768 RE-2024-3868")


LAYOUTS["letterhead_running_text"] = letterhead_running_text


def reference_labels(c):
    """An info block with the seller's own reference ("Unsere Referenz"), and the reference the payer
    states under the short label "Referenz" below the bank details."""
    header(c, "Rechnung", "2025-41670", "01.10.2025")
    c.drawString(120 * mm, 232 * mm, "Unsere Referenz: AB-1723")
    items(c, [("Wartung", "100,00")])
    totals_column(c, [("Netto", "100,00"), ("MwSt 19 %", "19,00"), ("Brutto", "119,00")])
    ibans(c, ["IBAN: DE89 3704 0044 0532 0130 00", "BIC: COBADEFFXXX", "Referenz: 2025-41670"], y=60)


def reference_request(c):
    """The bank account and the reference asked for in one sentence of running text."""
    header(c, "Rechnung", "F202314040", "14.04.2023")
    items(c, [("Geruestbau", "725,16")])
    totals_column(c, [("Netto", "725,16"), ("MwSt 19 %", "137,78"), ("Brutto", "862,94")])
    c.setFont("Helvetica", 10)
    c.drawString(20 * mm, 80 * mm, "Bitte \u00fcberweisen Sie den Betrag bis zum 28.04.2023 auf unser Konto")
    c.drawString(20 * mm, 75 * mm, "DE89 3704 0044 0532 0130 00 bei der Commerzbank (BIC COBADEFFXXX), Bitte bei Zahlung")
    c.drawString(20 * mm, 70 * mm, "angeben: 328658 F202314040.")


LAYOUTS["reference_labels"] = reference_labels
LAYOUTS["reference_request"] = reference_request


def main():
    os.makedirs(OUT, exist_ok=True)
    names = sys.argv[1:] or list(LAYOUTS)
    with tempfile.TemporaryDirectory() as tmp:
        for name in names:
            draw = LAYOUTS[name]
            pdf = os.path.join(tmp, name + ".pdf")
            c = canvas.Canvas(pdf, pagesize=A4)
            draw(c)
            c.showPage()
            c.save()
            subprocess.run(["pdftoppm", "-r", str(DPI), "-png", "-singlefile", pdf, os.path.join(tmp, name)],
                           check=True)
            png = os.path.join(tmp, name + ".png")
            words = recognise(png)
            width, height = round(A4[0] / 72 * DPI), round(A4[1] / 72 * DPI)
            with open(os.path.join(OUT, name + ".dat"), "wb") as f:
                f.write(page_text_file(words, width, height))
            print(name, len(words), "words")
    return 0


if __name__ == "__main__":
    sys.exit(main())
