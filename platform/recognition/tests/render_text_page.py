#!/usr/bin/python3
"""Renders a small printed page with known words for the recognition test: writes the PNG given as
the first argument and prints one line per word, "text left top right bottom", with the word's ink
box in page pixels. Needs Debian's python3-pil and fonts-liberation2."""
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
LINES = [
    "Rechnung Nummer 2026-0142",
    "Größe der Sendung: zwölf Kartons",
    "Total amount due 1234.56 EUR",
]


def main():
    page = Image.new("L", (900, 420), 255)
    draw = ImageDraw.Draw(page)
    font = ImageFont.truetype(FONT, 30)
    space = draw.textlength(" ", font=font)
    y = 60
    for line in LINES:
        x = 60
        for word in line.split(" "):
            left, top, right, bottom = draw.textbbox((x, y), word, font=font)
            draw.text((x, y), word, font=font, fill=0)
            print(word, round(left), round(top), round(right), round(bottom))
            x += draw.textlength(word, font=font) + space
        y += 110
    page.save(sys.argv[1])


if __name__ == "__main__":
    main()
