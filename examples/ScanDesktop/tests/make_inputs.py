#!/usr/bin/python3
"""Inputs of the ScanDesktop tests, drawn with OpenCV and Pillow (independently of the library):

    make_inputs.py [--near-border] <folder>

writes into folder:
  payment-camera/code.png   a page carrying an EPC payment QR code, for --camera-folder
  one-page-code.pdf         the same page as a one-page PDF
  no-code.png               a page without a code, with an invoice's amount and date
  blank.png                 a page without payment data
  locked.pdf                one-page-code.pdf locked with a password (qpdf, AES-256)
  empty.jpg                 a photo of zero bytes, which cannot be read
  overlong.pdf              one-page-code.pdf's page 101 times, one page more than the library reads
  expected-payment.json     the payment JSON the host must print for the code
or, with --near-border, only
  near-border/<name>.jpg    photos of printed pages taken so close that the page ends a few pixels from
                            the photo's edge (the sample photos' pages and desk), and the text printed on
                            each, one line a line, in <name>.txt
"""
import importlib.util
import math
import os
import pathlib
import subprocess
import sys

import cv2
import numpy as np
from PIL import Image

PAYLOAD = "\n".join(["BCD", "002", "1", "SCT", "ABCDDEFFXXX", "Example Ltd", "DE00 1234 5678 9012 3456 78",
                     "EUR12.50", "", "RF18 5390 0754 7034", "Invoice 4711"])


def page(with_code):
    image = np.full((1600, 1200, 3), 255, np.uint8)
    lines = ["Example Ltd, Main Street 1, 12345 Town", "Rechnung Nr. 4711", "Datum 01.12.2026",
             "Summe 12,50 EUR", "Bitte zahlen Sie mit dem Code"]
    for i, line in enumerate(lines):
        cv2.putText(image, line, (100, 160 + 90 * i), cv2.FONT_HERSHEY_SIMPLEX, 1.2, (30, 30, 30), 2, cv2.LINE_AA)
    if with_code:
        code = cv2.QRCodeEncoder.create().encode(PAYLOAD)
        code = cv2.resize(code, (400, 400), interpolation=cv2.INTER_NEAREST)
        code = cv2.copyMakeBorder(code, 40, 40, 40, 40, cv2.BORDER_CONSTANT, value=255)
        image[1000:1480, 620:1100] = cv2.cvtColor(code, cv2.COLOR_GRAY2BGR)
    return image


# Name, the page's title and text, the photo's edge it comes close to and how close (pixels).
NEAR_BORDER_PAGES = [
    ("near-bottom", "Lieferschein Nr. 5531",
     ["Gärtnerei Lindner, Am Bach 4, 79098 Freiburg", "Lieferdatum 18.03.2026, Kunde 10274",
      "Wir liefern Ihnen heute folgende Waren:", "20 Säcke Blumenerde zu je 6,90 EUR",
      "4 Tontöpfe groß zu je 12,50 EUR", "1 Gießkanne verzinkt 24,00 EUR",
      "Bitte prüfen Sie die Lieferung bei Erhalt.", "Vielen Dank für Ihren Auftrag"], "bottom", 11),
    ("near-left", "Quittung Nr. 0077",
     ["Fahrradwerkstatt Brandt, Hafenweg 9, 24103 Kiel", "Datum 21.03.2026",
      "Reparatur Hinterrad und neue Kette", "Arbeitszeit 1,5 Stunden zu je 48,00 EUR",
      "Kette 19,90 EUR, Schlauch 7,50 EUR", "Gesamtbetrag 99,40 EUR",
      "Betrag bar erhalten, vielen Dank"], "left", 8),
]


def sample_photo_maker():
    """tools/make-sample-photos.py, whose pages and photographs the near-border photos are."""
    path = pathlib.Path(__file__).resolve().parents[3] / "tools" / "make-sample-photos.py"
    spec = importlib.util.spec_from_file_location("make_sample_photos", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def near_border_photos(folder):
    maker = sample_photo_maker()
    os.makedirs(folder, exist_ok=True)
    for seed, (name, title, body, edge, gap) in enumerate(NEAR_BORDER_PAGES):
        photo = dict(size=(1500, 2000), tilt=2, desk=(92, 118, 148), pattern=None, shadow=False)
        page, lines = maker.draw_page(title, body)
        image = maker.photograph(page, photo, np.random.default_rng(seed))
        # Cut the photo so that the page's outermost corner on that side lies gap pixels from its edge.
        corners = maker.page_corners(photo)
        if edge == "bottom":
            image = image[:math.ceil(corners[:, 1].max()) + gap]
        else:
            image = image[:, math.floor(corners[:, 0].min()) - gap:]
        cv2.imwrite(os.path.join(folder, name + ".jpg"), image, [cv2.IMWRITE_JPEG_QUALITY, maker.JPEG_QUALITY])
        with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


def payment_json():
    # The host's payment JSON of an EPC code: payee, account, amount without currency, the structured
    # reference and the remittance text joined by a blank.
    return ('{\n  "Address": {\n    "Name1": "",\n    "Name2": "",\n    "Name3": "",\n'
            '    "Zipcode": "",\n    "City": "",\n    "Street": "",\n    "Phone": "",\n'
            '    "CustomerId": "",\n    "Bank": [{"BIC": "ABCDDEFFXXX", "IBAN": "DE00123456789012345678"}]\n  },\n'
            '  "Date": "",\n  "Amount": "12.50",\n  "InvoiceId": "",\n'
            '  "Reference": "RF18 5390 0754 7034 Invoice 4711",\n  "SEPACreditor": "Example Ltd"\n}')


def main():
    if sys.argv[1] == "--near-border":
        near_border_photos(os.path.join(sys.argv[2], "near-border"))
        return
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "payment-camera"), exist_ok=True)
    with_code = page(True)
    cv2.imwrite(os.path.join(folder, "payment-camera", "code.png"), with_code)
    Image.fromarray(cv2.cvtColor(with_code, cv2.COLOR_BGR2RGB)).save(os.path.join(folder, "one-page-code.pdf"),
                                                                     resolution=150)
    cv2.imwrite(os.path.join(folder, "no-code.png"), page(False))
    blank = np.full((1600, 1200, 3), 255, np.uint8)
    cv2.putText(blank, "Notizen", (100, 160), cv2.FONT_HERSHEY_SIMPLEX, 1.2, (30, 30, 30), 2, cv2.LINE_AA)
    cv2.imwrite(os.path.join(folder, "blank.png"), blank)
    subprocess.run(["qpdf", "--encrypt", "user-secret", "owner-secret", "256", "--",
                    os.path.join(folder, "one-page-code.pdf"), os.path.join(folder, "locked.pdf")], check=True)
    open(os.path.join(folder, "empty.jpg"), "wb").close()
    subprocess.run(["qpdf", "--empty", "--pages", os.path.join(folder, "one-page-code.pdf"), ",".join(["1"] * 101), "--",
                    os.path.join(folder, "overlong.pdf")], check=True)
    with open(os.path.join(folder, "expected-payment.json"), "w") as out:
        out.write(payment_json() + "\n")


if __name__ == "__main__":
    main()
