#!/usr/bin/python3
"""Draws the sample page photos of the example program: printed A4 pages with known text, lying on a
desk and taken by hand with a phone (about 3000 x 4000 pixels, JPEG as a phone writes it), seen a
little from the side, with uneven light. One photo is landscape, one lies on a patterned cloth, one
has a shadow across it and one is turned further than the live camera's guide allows.

Writes examples/photos/page-<n>.jpg and the text printed on each page, one line of the page a
line, to examples/photo-texts/page-<n>.txt. The same script gives the same photos.
Needs Debian's python3-opencv, python3-pil, python3-numpy and fonts-liberation2."""
import pathlib
import sys

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONTS = "/usr/share/fonts/truetype/liberation2/"
PAGE_SIZE = (2480, 3508)  # A4 at 300 dpi
MARGIN = 230
JPEG_QUALITY = 85

# Title, body lines and the photo each page goes into.
PAGES = [
    {
        "title": "Rechnung Nr. 2026-0142",
        "body": [
            "Müller & Söhne GmbH, Lindenstraße 12, 50667 Köln",
            "Kundennummer 48213, Datum 12.03.2026",
            "Sehr geehrte Damen und Herren,",
            "für die Lieferung vom 2. März berechnen wir Ihnen:",
            "3 Bürostühle Modell Ergo zu je 189,00 EUR",
            "12 Ordner A4 breit zu je 3,40 EUR",
            "Versandkosten pauschal 14,90 EUR",
            "Summe netto 622,70 EUR",
            "Umsatzsteuer 19 Prozent 118,31 EUR",
            "Gesamtbetrag 741,01 EUR",
            "Bitte überweisen Sie den Betrag innerhalb von 14 Tagen",
            "auf das Konto IBAN DE89 3704 0044 0532 0130 00",
            "Mit freundlichen Grüßen",
        ],
        "photo": dict(size=(3000, 4000), tilt=3, desk=(92, 118, 148), pattern=None, shadow=False),
    },
    {
        "title": "Delivery note 7781",
        "body": [
            "Northwind Supplies Ltd, 4 Harbour Road, Leeds",
            "Order 55120 of 2 March 2026",
            "We have shipped the following items today:",
            "2 boxes of printer paper, white, 80 gsm",
            "1 desk lamp with a brass stand",
            "6 packs of blue ballpoint pens",
            "Please check the goods on arrival and report",
            "any damage within seven days of delivery.",
            "Thank you for your order.",
        ],
        "photo": dict(size=(4000, 3000), tilt=-2, desk=(60, 104, 140), pattern=None, shadow=False),
    },
    {
        "title": "Mietvertrag Wohnung",
        "body": [
            "Zwischen Frau Anna Schmidt als Vermieterin",
            "und Herrn Jonas Weber als Mieter",
            "wird folgender Vertrag geschlossen:",
            "Die Wohnung im zweiten Stock besteht aus drei Zimmern,",
            "einer Küche, einem Bad und einem Balkon.",
            "Die monatliche Miete beträgt 980 Euro",
            "zuzüglich einer Vorauszahlung auf die Nebenkosten",
            "von 210 Euro. Die Kaution beträgt drei Monatsmieten.",
        ],
        "photo": dict(size=(3000, 4000), tilt=2, desk=(150, 150, 150), pattern="checks", shadow=False),
    },
    {
        "title": "Letter of 12 March",
        "body": [
            "Dear Mr Taylor,",
            "thank you for your letter about the meeting in April.",
            "We are glad to confirm the date and the room.",
            "The agenda will reach you one week before,",
            "together with the minutes of the last meeting.",
            "Please let us know if you need a parking space",
            "or any help with your travel arrangements.",
            "Yours sincerely,",
            "Margaret Hill",
        ],
        "photo": dict(size=(3000, 4000), tilt=-3, desk=(120, 140, 110), pattern=None, shadow=True),
    },
    {
        "title": "Quittung 3391",
        "body": [
            "Betrag erhalten von Peter Fischer",
            "für die Reparatur der Heizung am 9. März 2026",
            "Arbeitszeit zwei Stunden, Material inklusive",
            "Gesamtbetrag 236,50 EUR in bar bezahlt",
            "Vielen Dank für Ihren Auftrag",
        ],
        "photo": dict(size=(3000, 4000), tilt=9, desk=(70, 80, 96), pattern=None, shadow=False),
    },
]


def draw_page(title, body):
    """The printed page (grey, white paper) and the text on it, one string a line."""
    page = Image.new("L", PAGE_SIZE, 248)
    draw = ImageDraw.Draw(page)
    title_font = ImageFont.truetype(FONTS + "LiberationSans-Bold.ttf", 96)
    body_font = ImageFont.truetype(FONTS + "LiberationSerif-Regular.ttf", 58)
    draw.text((MARGIN, MARGIN + 80), title, font=title_font, fill=20)
    y = MARGIN + 330
    for line in body:
        draw.text((MARGIN, y), line, font=body_font, fill=25)
        y += 118
    draw.rectangle((PAGE_SIZE[0] - MARGIN - 420, PAGE_SIZE[1] - MARGIN - 160, PAGE_SIZE[0] - MARGIN,
                    PAGE_SIZE[1] - MARGIN - 60), fill=120)
    return cv2.cvtColor(np.array(page), cv2.COLOR_GRAY2BGR), [title] + body


def draw_desk(size, colour, pattern, rng):
    width, height = size
    desk = np.zeros((height, width, 3), np.float32)
    desk[:] = colour
    if pattern == "checks":
        # A woven cloth of red and white checks.
        yy, xx = np.mgrid[0:height, 0:width]
        checks = ((xx // 140 + yy // 140) % 2).astype(np.float32)
        stripes = (((xx // 35) % 2) * ((yy // 35) % 2)).astype(np.float32)
        desk[..., 0] = 60 + 150 * checks + 20 * stripes
        desk[..., 1] = 60 + 150 * checks + 20 * stripes
        desk[..., 2] = 190 + 50 * checks
    # Soft blotches of a worn surface.
    blotches = cv2.GaussianBlur(rng.normal(0, 30, (height // 16, width // 16)).astype(np.float32), (0, 0), 3)
    desk += cv2.resize(blotches, (width, height))[..., None]
    return desk


def page_corners(photo):
    """Where the page lies in the photo: top-left, top-right, bottom-right, bottom-left, in pixels."""
    width, height = photo["size"]
    # The page fills the middle of the frame, turned and seen a little from below.
    centre = np.array([width / 2, height / 2])
    half_h = min(height * 0.40, width * 0.40 * PAGE_SIZE[1] / PAGE_SIZE[0])
    half_w = half_h * PAGE_SIZE[0] / PAGE_SIZE[1]
    corners = np.array([[-half_w * 0.95, -half_h], [half_w * 0.95, -half_h], [half_w, half_h], [-half_w, half_h]])
    angle = np.deg2rad(photo["tilt"])
    turn = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    return corners @ turn.T + centre


def photograph(page, photo, rng):
    width, height = photo["size"]
    corners = page_corners(photo)
    source = np.float32([[0, 0], [PAGE_SIZE[0], 0], [PAGE_SIZE[0], PAGE_SIZE[1]], [0, PAGE_SIZE[1]]])
    warp = cv2.getPerspectiveTransform(source, np.float32(corners))
    image = draw_desk(photo["size"], photo["desk"], photo["pattern"], rng)
    warped = cv2.warpPerspective(page, warp, (width, height), flags=cv2.INTER_AREA).astype(np.float32)
    mask = cv2.warpPerspective(np.ones(page.shape[:2], np.float32), warp, (width, height))[..., None]
    image = image * (1 - mask) + warped * mask
    # Light falls from the top left; a warm tint as indoor light gives.
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float32)
    light = 1.04 - 0.22 * (xx / width + yy / height) / 2
    if photo["shadow"]:
        # The shadow of the phone and hand over the lower right, with a soft edge.
        edge = (xx - width * 0.45) * 0.6 + (yy - height * 0.55)
        light *= 1 - 0.35 / (1 + np.exp(-edge / 60))
    image *= light[..., None]
    image *= np.float32([0.94, 0.98, 1.0])
    image = cv2.GaussianBlur(image, (0, 0), 1.1)
    image += rng.normal(0, 2, image.shape).astype(np.float32)
    return np.clip(image, 0, 255).astype(np.uint8)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "examples"
    photos = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "photos"
    texts = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "photo-texts"
    photos.mkdir(parents=True, exist_ok=True)
    texts.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(2026)
    for number, sample in enumerate(PAGES, start=1):
        page, lines = draw_page(sample["title"], sample["body"])
        image = photograph(page, sample["photo"], rng)
        path = photos / f"page-{number}.jpg"
        cv2.imwrite(str(path), image, [cv2.IMWRITE_JPEG_QUALITY, JPEG_QUALITY])
        (texts / f"page-{number}.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
        print(path)


if __name__ == "__main__":
    main()
