#!/usr/bin/python3
"""Inputs of the ScanDesktop tests, drawn with OpenCV and Pillow (independently of the library):

    make_inputs.py <folder>

writes into folder:
  payment-camera/code.png   a page carrying an EPC payment QR code, for --camera-folder
  one-page-code.pdf         the same page as a one-page PDF
  no-code.png               a page without a code, with an invoice's amount and date
  blank.png                 a page without payment data
  locked.pdf                one-page-code.pdf locked with a password (qpdf, AES-256)
  expected-payment.json     the payment JSON the host must print for the code
"""
import os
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


def payment_json():
    # The host's payment JSON of an EPC code: payee, account, amount without currency, the structured
    # reference and the remittance text joined by a blank.
    return ('{\n  "Address": {\n    "Name1": "",\n    "Name2": "",\n    "Name3": "",\n'
            '    "Zipcode": "",\n    "City": "",\n    "Street": "",\n    "Phone": "",\n'
            '    "CustomerId": "",\n    "Bank": [{"BIC": "ABCDDEFFXXX", "IBAN": "DE00123456789012345678"}]\n  },\n'
            '  "Date": "",\n  "Amount": "12.50",\n  "InvoiceId": "",\n'
            '  "Reference": "RF18 5390 0754 7034 Invoice 4711",\n  "SEPACreditor": "Example Ltd"\n}')


def main():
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
    with open(os.path.join(folder, "expected-payment.json"), "w") as out:
        out.write(payment_json() + "\n")


if __name__ == "__main__":
    main()
