"""The regular-expression baseline: what a few plain patterns read from the recognised text of a page.

IBAN: every German IBAN whose check digits hold (mod 97); amount: the last amount after "Betrag",
"Summe", "Gesamt" or "zu zahlen"; date: the first date; invoice number: the token after
"Rechnungsnummer" (or its short forms "Rechnungs-Nr.", "Rechnung Nr.", "Rechnungsnr.").

The text is the recognised words set in lines by their boxes (words whose middles lie within half a
word's height of each other, left to right), so that the baseline reads the same text whatever
page segmentation the recogniser used."""
import re

FIELDS = ["IBAN", "Amount", "Date", "InvoiceId"]
MONTHS = ["januar", "februar", "märz", "april", "mai", "juni", "juli", "august", "september", "oktober",
          "november", "dezember"]

IBAN = re.compile(r"\bDE\s?\d{2}(?:\s?\d){18}\b")
AMOUNT = re.compile(r"(?i)(?:betrag|summe|gesamt|zu zahlen)[^\d\n]{0,40}?(\d{1,3}(?:\.\d{3})+,\d{2}|\d+,\d{2})")
DATE = re.compile(r"\b(\d{1,2})\.\s?(\d{1,2})\.(\d{4}|\d{2})\b|\b(\d{1,2})\.\s(%s)\s(\d{4})\b" % "|".join(MONTHS),
                  re.IGNORECASE)
NUMBER = re.compile(r"(?i)rechnungs?[- ]?(?:nummer|nr\.?)\s*:?\s*([A-Z0-9][A-Z0-9/\-]*)")


def iban_valid(iban):
    moved = iban[4:] + iban[:4]
    digits = "".join(str(int(c, 36)) for c in moved)
    return int(digits) % 97 == 1


def lines_of(words):
    """words: [text, left, top, right, bottom]; the page's text, a line per row of words."""
    rows = []
    for text, left, top, right, bottom in sorted(words, key=lambda w: (w[2] + w[4]) / 2):
        middle, height = (top + bottom) / 2, max(1, bottom - top)
        if rows and abs(rows[-1]["middle"] - middle) <= height / 2:
            rows[-1]["words"].append((left, text))
        else:
            rows.append({"middle": middle, "words": [(left, text)]})
    return "\n".join(" ".join(t for _, t in sorted(r["words"])) for r in rows)


def read(text):
    ibans = []
    for m in IBAN.finditer(text):
        iban = re.sub(r"\s", "", m.group(0))
        if iban_valid(iban) and iban not in ibans:
            ibans.append(iban)
    amounts = AMOUNT.findall(text)
    amount = amounts[-1].replace(".", "").replace(",", ".") if amounts else ""
    date = ""
    m = DATE.search(text)
    if m:
        if m.group(1):
            day, month, year = int(m.group(1)), int(m.group(2)), int(m.group(3))
        else:
            day, month, year = int(m.group(4)), MONTHS.index(m.group(5).lower()) + 1, int(m.group(6))
        if year < 100:
            year += 2000
        date = "%04d-%02d-%02d" % (year, month, day)
    m = NUMBER.search(text)
    return {"IBAN": ibans, "Amount": amount, "Date": date, "InvoiceId": m.group(1) if m else ""}
