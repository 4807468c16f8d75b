"""Synthetic camera photos of paper pages, with the targets the edge model learns.

A sample is a frame (3:4, 4:3 and a few 9:16 / 16:9) showing one page under a perspective warp on a
background, squeezed to 256 x 256 exactly as the detector squeezes it (bilinear resize, no aspect
kept). Targets at 256 x 256: the visible outer page boundary as thin lines and the filled page region.
Everything is drawn from one numpy Generator, so a seed reproduces a sample.
"""
import glob
import math

import cv2
import numpy as np
from PIL import Image, ImageDraw, ImageFont

MODEL_SIZE = 256
EDGE_THICKNESS = 2

TRAIN_PAGES = ("text", "table", "logo", "photo", "receipt", "letter", "card")
# Kinds added for the second training set (the first set is made without them).
MORE_TRAIN_PAGES = TRAIN_PAGES + ("brochure",)
HELDOUT_PAGES = ("form", "magazine", "handwriting")
TRAIN_BACKGROUNDS = ("wood", "cloth", "desk", "pattern", "white")
MORE_TRAIN_BACKGROUNDS = TRAIN_BACKGROUNDS + ("mat", "printed")
# Backgrounds added for the third kind of training set: straight joints and table edges, which the
# model must tell from page edges, speckled stone, and light surfaces with little contrast to a page.
WIDE_TRAIN_BACKGROUNDS = MORE_TRAIN_BACKGROUNDS + ("bricks", "granite", "edge", "linen")
# Hard negatives for the fourth kind of training set: long straight lines that are not a page edge
# (striped and checked cloth, a floor of tiles with grout, wood planks, a bookshelf, a keyboard at
# the edge of a desk). The held-out tiles are drawn by their own generator (square tiles on an exact
# grid), never by the training floor.
LINE_NEGATIVE_BACKGROUNDS = ("stripes", "checks", "floor", "planks", "bookshelf", "keyboard")
LINE_TRAIN_BACKGROUNDS = WIDE_TRAIN_BACKGROUNDS + LINE_NEGATIVE_BACKGROUNDS
# Backgrounds of the sixth kind of training set, still photos of letters: newsprint (other printed
# paper under the page, its text at the scale of the page's own) beside the backgrounds of "lines".
PHOTO_TRAIN_BACKGROUNDS = LINE_TRAIN_BACKGROUNDS + ("newsprint",)
HELDOUT_BACKGROUNDS = ("marble", "tiles", "carpet", "light", "confetti", "ticking", "parquet")
# Held-out backgrounds that make the hard subset (with strong shadows on any background): a light
# surface, and busy ones with long straight lines: square tiles, pinstriped ticking, herringbone
# parquet, confetti.
HARD_BACKGROUNDS = ("light", "confetti", "tiles", "ticking", "parquet")
BUSY_HELDOUT_BACKGROUNDS = ("confetti", "tiles", "ticking", "parquet")

FONT_FILES = sorted(f for f in glob.glob("/usr/share/fonts/truetype/dejavu/*.ttf")
                    + glob.glob("/usr/share/fonts/truetype/liberation2/*.ttf")
                    if "Math" not in f)
_font_cache = {}


def font(path, size):
    key = (path, size)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, size)
    return _font_cache[key]


def smooth_noise(rng, h, w, cells):
    """Low-frequency noise in 0..1: random values on a coarse grid, upsampled smoothly."""
    gh, gw = max(2, int(h / cells)), max(2, int(w / cells))
    return cv2.resize(rng.random((gh, gw)).astype(np.float32), (w, h), interpolation=cv2.INTER_CUBIC)


def random_words(rng, count):
    letters = "abcdefghijklmnopqrstuvwxyzaeiouaeioueinrst"
    words = []
    for _ in range(count):
        n = int(rng.integers(1, 10))
        w = "".join(letters[int(i)] for i in rng.integers(0, len(letters), n))
        if rng.random() < 0.15:
            w = w.capitalize()
        if rng.random() < 0.08:
            w = str(int(rng.integers(0, 100000)))
        words.append(w)
    return words


def random_colour(rng, low=0, high=255):
    return tuple(int(c) for c in rng.integers(low, high + 1, 3))


def ink(rng):
    if rng.random() < 0.8:
        g = int(rng.integers(0, 70))
        return (g, g, g)
    return random_colour(rng, 0, 160)


def paper_colour(rng):
    r = rng.random()
    if r < 0.75:
        g = rng.uniform(228, 255)
        tint = rng.uniform(-6, 6, 3)
        return tuple(int(np.clip(g + t, 0, 255)) for t in tint)
    if r < 0.88:  # recycled grey or cream
        base = np.array([rng.uniform(205, 235)] * 3) + np.array([6, 3, -8]) * rng.uniform(0, 1.5)
        return tuple(int(np.clip(c, 0, 255)) for c in base)
    return random_colour(rng, 150, 250)  # coloured paper


# ---------------------------------------------------------------------------------------------
# Page content. Pages are drawn with PIL in RGB at their own resolution.

def text_block(draw, rng, x0, y0, x1, y1, size, colour, spacing=1.4, font_path=None):
    font_path = font_path or FONT_FILES[int(rng.integers(len(FONT_FILES)))]
    f = font(font_path, size)
    y = y0
    line_h = int(size * spacing)
    while y + line_h <= y1:
        x = x0
        if rng.random() < 0.1:  # paragraph break
            y += line_h
            continue
        limit = x1 if rng.random() < 0.8 else x0 + (x1 - x0) * rng.uniform(0.2, 0.9)
        for w in random_words(rng, 30):
            tw = size * 0.55 * len(w)
            if x + tw > limit:
                break
            draw.text((x, y), w, fill=colour, font=f)
            x += tw + size * 0.4
        y += line_h
    return y


def draw_text_page(draw, rng, w, h):
    m = int(w * rng.uniform(0.06, 0.14))
    y = m
    if rng.random() < 0.7:
        size = int(w * rng.uniform(0.04, 0.07))
        y = text_block(draw, rng, m, y, w - m, y + size * 2, size, ink(rng)) + size // 2
    size = int(w * rng.uniform(0.015, 0.035))
    text_block(draw, rng, m, y, w - m, h - m, size, ink(rng), spacing=rng.uniform(1.2, 2.0))


def draw_letter(draw, rng, w, h):
    m = int(w * rng.uniform(0.08, 0.12))
    size = int(w * rng.uniform(0.018, 0.028))
    c = ink(rng)
    if rng.random() < 0.6:  # letterhead band
        draw.rectangle((0, 0, w, int(h * rng.uniform(0.03, 0.08))), fill=random_colour(rng, 0, 200))
    text_block(draw, rng, w * 0.55, m, w - m, m + size * 6, size, c)
    text_block(draw, rng, m, h * 0.16, w * 0.5, h * 0.16 + size * 6, size, c)
    text_block(draw, rng, m, h * 0.3, w - m, h * 0.8, size, c)
    pts = [(m + i * w * 0.02, h * 0.86 + math.sin(i * rng.uniform(0.5, 1.5)) * size) for i in range(12)]
    draw.line(pts, fill=(20, 30, 120), width=max(1, size // 6))


def draw_table(draw, rng, w, h):
    m = int(w * rng.uniform(0.05, 0.1))
    top = int(h * rng.uniform(0.1, 0.3))
    text_block(draw, rng, m, m, w - m, top - m // 2, int(w * 0.03), ink(rng))
    rows, cols = int(rng.integers(5, 30)), int(rng.integers(2, 7))
    bottom = int(h * rng.uniform(0.6, 0.95))
    rule = max(1, int(w * rng.uniform(0.001, 0.004)))
    c = ink(rng)
    size = max(6, int((bottom - top) / rows * 0.6))
    f = font(FONT_FILES[int(rng.integers(len(FONT_FILES)))], size)
    xs = np.linspace(m, w - m, cols + 1)
    ys = np.linspace(top, bottom, rows + 1)
    if rng.random() < 0.5:
        draw.rectangle((m, ys[0], w - m, ys[1]), fill=random_colour(rng, 150, 240))
    for y in ys:
        draw.line((m, y, w - m, y), fill=c, width=rule)
    if rng.random() < 0.7:
        for x in xs:
            draw.line((x, top, x, bottom), fill=c, width=rule)
    for i in range(rows):
        for j in range(cols):
            if rng.random() < 0.8:
                draw.text((xs[j] + 3, ys[i] + 2), random_words(rng, 1)[0][: max(1, int((xs[1] - xs[0]) / size))],
                          fill=c, font=f)


def draw_logo(draw, rng, w, h):
    for _ in range(int(rng.integers(1, 4))):
        cx, cy, r = rng.uniform(0.1, 0.9) * w, rng.uniform(0.05, 0.4) * h, rng.uniform(0.04, 0.15) * w
        col = random_colour(rng, 0, 230)
        if rng.random() < 0.5:
            draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=col)
        else:
            draw.polygon([(cx + r * math.cos(a), cy + r * math.sin(a))
                          for a in np.linspace(0, 2 * math.pi, int(rng.integers(3, 7)), endpoint=False)], fill=col)
    draw_text_page(draw, rng, w, h) if rng.random() < 0.6 else None


def photo_content(rng, w, h):
    """A picture: sky-like gradient, smooth blobs and a horizon."""
    top, bottom = np.array(random_colour(rng)), np.array(random_colour(rng))
    t = np.linspace(0, 1, h, dtype=np.float32)[:, None, None]
    img = top * (1 - t) + bottom * t
    img = np.repeat(img, w, axis=1)
    img = img * (0.6 + 0.8 * smooth_noise(rng, h, w, max(8, w / 6))[..., None])
    horizon = int(h * rng.uniform(0.3, 0.8))
    img[horizon:] = img[horizon:] * 0.5 + np.array(random_colour(rng)) * 0.5
    for _ in range(int(rng.integers(2, 8))):
        cv2.circle(img, (int(rng.integers(0, w)), int(rng.integers(0, h))), int(rng.integers(3, max(4, w // 5))),
                   tuple(float(c) for c in random_colour(rng)), -1)
    return np.clip(img, 0, 255).astype(np.uint8)


def draw_photo(image, draw, rng, w, h):
    if rng.random() < 0.4:  # photo print, edge to edge
        image.paste(Image.fromarray(photo_content(rng, w, h)))
        return
    m = int(w * rng.uniform(0.05, 0.12))
    ph = int(h * rng.uniform(0.25, 0.6))
    image.paste(Image.fromarray(photo_content(rng, w - 2 * m, ph)), (m, m))
    text_block(draw, rng, m, m + ph + m // 2, w - m, h - m, int(w * rng.uniform(0.02, 0.03)), ink(rng))


def draw_receipt(draw, rng, w, h):
    m = int(w * 0.06)
    size = int(w * rng.uniform(0.045, 0.07))
    mono = [f for f in FONT_FILES if "Mono" in f]
    text_block(draw, rng, m, m, w - m, h - m, size, (40, 40, 40), spacing=1.3,
               font_path=mono[int(rng.integers(len(mono)))])


def draw_card(draw, rng, w, h):
    draw_logo(draw, rng, w, h * 0.5)
    size = int(h * rng.uniform(0.06, 0.1))
    text_block(draw, rng, w * 0.08, h * 0.55, w * 0.92, h * 0.92, size, ink(rng))


def draw_brochure(image, draw, rng, w, h):
    """Full-width colour bands at the top and often the bottom, text in columns between them."""
    top = int(h * rng.uniform(0.06, 0.25))
    draw.rectangle((0, 0, w, top), fill=random_colour(rng))
    bottom = h - int(h * rng.uniform(0.04, 0.12)) if rng.random() < 0.6 else h
    if bottom < h:
        draw.rectangle((0, bottom, w, h), fill=random_colour(rng))
    text_block(draw, rng, w * 0.08, top * 0.3, w * 0.9, top * 0.9, int(top * 0.3), (255, 255, 255))
    m = int(w * 0.06)
    cols = int(rng.integers(1, 3))
    cw = (w - 2 * m) / cols
    for i in range(cols):
        text_block(draw, rng, m + i * cw, top + m, m + (i + 1) * cw - m / 2, bottom - m, int(w * 0.02), ink(rng))


def draw_form(draw, rng, w, h):
    m = int(w * 0.08)
    c = ink(rng)
    size = int(w * 0.022)
    f = font(FONT_FILES[int(rng.integers(len(FONT_FILES)))], size)
    y = m
    while y < h - m - size * 3:
        if rng.random() < 0.4:
            draw.rectangle((m, y, m + size, y + size), outline=c, width=1)
            draw.text((m + size * 2, y), " ".join(random_words(rng, 3)), fill=c, font=f)
        else:
            draw.text((m, y), " ".join(random_words(rng, 2)), fill=c, font=f)
            draw.rectangle((w * 0.4, y - 2, w - m, y + size + 4), outline=c, width=1)
        y += int(size * rng.uniform(2, 3.5))


def draw_magazine(image, draw, rng, w, h):
    draw.rectangle((0, 0, w, int(h * rng.uniform(0.08, 0.2))), fill=random_colour(rng))
    cols = int(rng.integers(2, 4))
    m = int(w * 0.05)
    cw = (w - 2 * m) / cols
    for i in range(cols):
        x0 = m + i * cw
        y0 = int(h * 0.25)
        if rng.random() < 0.5:
            ph = int(h * rng.uniform(0.15, 0.3))
            image.paste(Image.fromarray(photo_content(rng, int(cw - m / 2), ph)), (int(x0), y0))
            y0 += ph + m // 2
        text_block(draw, rng, x0, y0, x0 + cw - m / 2, h - m, int(w * 0.018), ink(rng))


def draw_handwriting(draw, rng, w, h):
    gap = int(h * rng.uniform(0.025, 0.04))
    for y in range(gap * 3, h - gap, gap):
        draw.line((0, y, w, y), fill=(150, 180, 220), width=1)
    pen = (int(rng.integers(0, 40)), int(rng.integers(0, 60)), int(rng.integers(90, 200)))
    for y in range(gap * 3, h - gap * 2, gap):
        if rng.random() < 0.15:
            continue
        x = w * 0.1
        end = w * rng.uniform(0.5, 0.92)
        pts = []
        while x < end:
            pts.append((x, y - gap * 0.3 + math.sin(x * rng.uniform(0.1, 0.4)) * gap * 0.25))
            x += rng.uniform(1.5, 4)
        if len(pts) > 1:
            draw.line(pts, fill=pen, width=max(1, gap // 12))


def draw_letterhead(draw, rng, w, h):
    """A business letter under a coloured letterhead band (from the top edge or a little below it, with
    the sender in light letters), an address, an info column, an item table with a shaded head, a
    tinted payment box, and often a coloured rule or band over the footer."""
    band_top = 0 if rng.random() < 0.5 else int(h * rng.uniform(0.005, 0.04))
    band_h = int(h * rng.uniform(0.03, 0.11))
    colour = random_colour(rng, 0, 190)
    draw.rectangle((0, band_top, w, band_top + band_h), fill=colour)
    size = int(w * rng.uniform(0.018, 0.026))
    text_block(draw, rng, w * 0.07, band_top + band_h * 0.25, w * 0.8, band_top + band_h * 0.8,
               max(6, int(band_h * 0.3)), random_colour(rng, 200, 255), spacing=1.2)
    c = ink(rng)
    y = band_top + band_h + size * 2
    text_block(draw, rng, w * 0.08, y, w * 0.5, y + size * 6, size, c)
    text_block(draw, rng, w * 0.6, y, w * 0.92, y + size * 5, size, c)
    y += size * 9
    rule = max(1, int(w * 0.002))
    head = random_colour(rng, 150, 235)
    draw.rectangle((w * 0.08, y, w * 0.92, y + size * 1.6), fill=head)
    for row in range(int(rng.integers(3, 9))):
        yy = y + size * 1.6 * (row + 1)
        draw.line((w * 0.08, yy, w * 0.92, yy), fill=c, width=rule)
        text_block(draw, rng, w * 0.09, yy + size * 0.2, w * 0.9, yy + size * 1.5, size, c)
    y = y + size * 1.6 * 10
    if rng.random() < 0.6:
        draw.rectangle((w * 0.08, y, w * 0.92, y + size * 6), fill=random_colour(rng, 200, 245))
        text_block(draw, rng, w * 0.1, y + size * 0.5, w * 0.9, y + size * 5.5, size, c)
    if rng.random() < 0.5:
        footer = h - int(h * rng.uniform(0.06, 0.12))
        draw.rectangle((0 if rng.random() < 0.5 else w * 0.08, footer, w if rng.random() < 0.5 else w * 0.92,
                        footer + max(2, int(h * rng.uniform(0.002, 0.015)))), fill=colour)
    text_block(draw, rng, w * 0.08, h * 0.91, w * 0.92, h * 0.97, max(6, int(size * 0.75)), c)


PAGE_ASPECTS = {  # height / width of the sheet
    "receipt": (2.2, 3.5), "card": (0.58, 0.66),
}


def render_page(rng, kind, width):
    lo, hi = PAGE_ASPECTS.get(kind, (1.29, 1.45))
    height = int(width * rng.uniform(lo, hi))
    image = Image.new("RGB", (width, height), paper_colour(rng))
    draw = ImageDraw.Draw(image)
    if kind == "text":
        draw_text_page(draw, rng, width, height)
    elif kind == "letter":
        draw_letter(draw, rng, width, height)
    elif kind == "table":
        draw_table(draw, rng, width, height)
    elif kind == "logo":
        draw_logo(draw, rng, width, height)
    elif kind == "photo":
        draw_photo(image, draw, rng, width, height)
    elif kind == "receipt":
        draw_receipt(draw, rng, width, height)
    elif kind == "card":
        draw_card(draw, rng, width, height)
    elif kind == "brochure":
        draw_brochure(image, draw, rng, width, height)
    elif kind == "form":
        draw_form(draw, rng, width, height)
    elif kind == "magazine":
        draw_magazine(image, draw, rng, width, height)
    elif kind == "handwriting":
        draw_handwriting(draw, rng, width, height)
    elif kind == "letterhead":
        draw_letterhead(draw, rng, width, height)
    page = np.asarray(image).astype(np.float32)
    # Paper grain and slight unevenness of print.
    page *= (0.97 + 0.06 * smooth_noise(rng, height, width, 40))[..., None]
    return page


# ---------------------------------------------------------------------------------------------
# Backgrounds, float RGB at the frame size.

def tint(rng, colour, spread):
    return np.array(colour, np.float32) + rng.uniform(-spread, spread, 3)


def bg_wood(rng, h, w):
    base = tint(rng, rng.choice([(150, 100, 60), (190, 140, 90), (110, 70, 40), (210, 170, 120)]), 20)
    angle = rng.uniform(0, math.pi)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x * math.cos(angle) + y * math.sin(angle)
    v = -x * math.sin(angle) + y * math.cos(angle)
    warp = smooth_noise(rng, h, w, 60) * rng.uniform(10, 60)
    grain = np.sin((v + warp) * rng.uniform(0.08, 0.4)) * 0.5 + 0.5
    fine = smooth_noise(rng, h, w, 3)
    shade = 0.75 + 0.2 * grain + 0.1 * fine
    if rng.random() < 0.5:  # planks
        plank = rng.uniform(60, 200)
        seams = (np.abs(((v + 1000) % plank) - plank / 2) > plank / 2 - 1.5)
        shade = np.where(seams, shade * 0.6, shade)
    del u
    return base * shade[..., None]


def bg_cloth(rng, h, w):
    base = tint(rng, random_colour(rng, 30, 230), 0)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    p = rng.uniform(2.5, 6)
    weave = (np.sin(x * 2 * math.pi / p) * np.sin(y * 2 * math.pi / p)) * 0.08
    folds = smooth_noise(rng, h, w, rng.uniform(80, 200)) * 0.35
    img = base * (0.75 + weave + folds)[..., None]
    if rng.random() < 0.3:  # check pattern of a table cloth
        s = rng.uniform(15, 50)
        check = ((x // s + y // s) % 2)[..., None]
        img = img * (1 - 0.3 * check) + np.array(random_colour(rng), np.float32) * 0.3 * check
    return img


def bg_desk(rng, h, w):
    base = tint(rng, rng.choice([(60, 60, 60), (200, 200, 195), (120, 90, 60), (30, 30, 35), (170, 175, 180)]), 15)
    img = np.ones((h, w, 3), np.float32) * base
    img *= (0.9 + 0.2 * smooth_noise(rng, h, w, 100))[..., None]
    for _ in range(int(rng.integers(0, 7))):
        kind = rng.integers(0, 5)
        col = tuple(float(c) for c in random_colour(rng))
        cx, cy = float(rng.uniform(0, w)), float(rng.uniform(0, h))
        if kind == 0:  # pen
            L, a = rng.uniform(60, 200), rng.uniform(0, math.pi)
            p1 = (int(cx), int(cy))
            p2 = (int(cx + L * math.cos(a)), int(cy + L * math.sin(a)))
            cv2.line(img, p1, p2, col, int(rng.integers(3, 9)))
        elif kind == 1:  # mug seen from above
            r = int(rng.uniform(25, 70))
            cv2.circle(img, (int(cx), int(cy)), r, col, -1)
            cv2.circle(img, (int(cx), int(cy)), int(r * 0.8), tuple(c * 0.5 for c in col), -1)
        elif kind == 2:  # phone / keyboard
            size = (float(rng.uniform(40, 200)), float(rng.uniform(30, 120)))
            box = cv2.boxPoints(((cx, cy), size, float(rng.uniform(0, 180))))
            cv2.fillConvexPoly(img, box.astype(np.int32), tuple(float(c) for c in random_colour(rng, 0, 80)))
        elif kind == 3:  # sticky note
            s = float(rng.uniform(30, 70))
            box = cv2.boxPoints(((cx, cy), (s, s), float(rng.uniform(0, 90))))
            cv2.fillConvexPoly(img, box.astype(np.int32), (250., 230., 90.))
        else:  # scrap of another sheet sticking in from the side
            edge = rng.integers(0, 4)
            s = float(rng.uniform(80, 200))
            c = {0: (0, cy), 1: (w, cy), 2: (cx, 0), 3: (cx, h)}[int(edge)]
            box = cv2.boxPoints((c, (s, s * 1.4), float(rng.uniform(0, 90))))
            cv2.fillConvexPoly(img, box.astype(np.int32), tuple(float(v) for v in paper_colour(rng)))
    return img


def bg_pattern(rng, h, w):
    a, b = np.array(random_colour(rng), np.float32), np.array(random_colour(rng), np.float32)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    angle = rng.uniform(0, math.pi)
    u = x * math.cos(angle) + y * math.sin(angle)
    v = -x * math.sin(angle) + y * math.cos(angle)
    s = rng.uniform(6, 40)
    kind = rng.integers(0, 4)
    if kind == 0:
        m = (u // s) % 2
    elif kind == 1:
        m = ((u // s) + (v // s)) % 2
    elif kind == 2:
        m = (((u % s) - s / 2) ** 2 + ((v % s) - s / 2) ** 2 < (s * 0.3) ** 2).astype(np.float32)
    else:  # plaid
        m = 0.5 * (np.sin(u / s * math.pi) > 0.3) + 0.5 * (np.sin(v / s * math.pi * 0.7) > 0.5)
    return a * (1 - m[..., None]) + b * m[..., None]


def bg_white(rng, h, w):
    g = rng.uniform(200, 250)
    img = np.ones((h, w, 3), np.float32) * tint(rng, (g, g, g), 6)
    img *= (0.94 + 0.08 * smooth_noise(rng, h, w, rng.uniform(20, 150)) + 0.03 * smooth_noise(rng, h, w, 2))[..., None]
    return img


def bg_mat(rng, h, w):
    """A cutting mat or squared desk pad: thin straight grid lines on a plain colour."""
    base = tint(rng, rng.choice([(40, 110, 70), (30, 30, 35), (200, 200, 200), (60, 80, 140)]), 15)
    img = np.ones((h, w, 3), np.float32) * base
    line = np.clip(base + rng.choice([-1, 1]) * rng.uniform(40, 110), 0, 255)
    s = rng.uniform(12, 60)
    angle = rng.uniform(-0.2, 0.2)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x * math.cos(angle) + y * math.sin(angle)
    v = -x * math.sin(angle) + y * math.cos(angle)
    width = rng.uniform(1, 2.5)
    grid = ((u % s) < width) | ((v % s) < width)
    img[grid] = line
    return img * (0.92 + 0.1 * smooth_noise(rng, h, w, 120))[..., None]


def bg_printed(rng, h, w):
    """Printed matter under the page: a spread of text and pictures filling the frame."""
    spread = render_page(rng, ("text", "table", "photo", "letter")[int(rng.integers(4))], 400)
    spread = cv2.resize(spread, (w, h))
    return spread * rng.uniform(0.7, 1.0)


def bg_bricks(rng, h, w):
    """Bricks or floor stones in running bond: long straight joints across the frame."""
    bh = rng.uniform(15, 70)
    bw = bh * rng.uniform(1.5, 4)
    angle = rng.uniform(-0.3, 0.3) + (math.pi / 2 if rng.random() < 0.3 else 0)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x * math.cos(angle) + y * math.sin(angle) + 1000
    v = -x * math.sin(angle) + y * math.cos(angle) + 1000
    row = v // bh
    shifted = u + (row % 2) * bw / 2
    joint_w = rng.uniform(1, 4)
    joints = ((v % bh) < joint_w) | ((shifted % bw) < joint_w)
    base = tint(rng, rng.choice([(150, 70, 50), (190, 180, 170), (110, 110, 105), (200, 160, 110)]), 25)
    brick_id = row * 31 + shifted // bw * 17
    img = base * (0.85 + 0.15 * np.sin(brick_id))[..., None] * (0.9 + 0.15 * smooth_noise(rng, h, w, 4))[..., None]
    img[joints] = tint(rng, (170, 165, 155), 40)
    return img


def bg_granite(rng, h, w):
    """Speckled stone: fine grains of several colours over a mottled base."""
    base = tint(rng, rng.choice([(120, 115, 110), (60, 55, 55), (190, 180, 170), (150, 120, 100)]), 20)
    img = base * (0.8 + 0.3 * smooth_noise(rng, h, w, rng.uniform(20, 80)))[..., None]
    for share in (0.12, 0.06, 0.03):
        img[rng.random((h, w)) < share] = np.array(random_colour(rng), np.float32)
    return cv2.GaussianBlur(img, (0, 0), rng.uniform(0.5, 1.2))


def bg_edge(rng, h, w):
    """The page near the edge of a table: two surfaces meet along a long straight line."""
    makers = (bg_wood, bg_desk, bg_cloth, bg_white, bg_granite)
    first = makers[int(rng.integers(len(makers)))](rng, h, w)
    second = makers[int(rng.integers(len(makers)))](rng, h, w) * rng.uniform(0.3, 1.0)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    angle = rng.uniform(-0.35, 0.35) + (math.pi / 2 if rng.random() < 0.5 else 0)
    offset = rng.uniform(0.1, 0.9) * (w if angle > 1 else h)
    side = (x * math.sin(angle) + y * math.cos(angle) if angle <= 1 else x * math.sin(angle) - y * math.cos(angle))
    m = cv2.GaussianBlur((side > offset).astype(np.float32), (0, 0), rng.uniform(0.5, 2))
    return first * (1 - m[..., None]) + second * m[..., None]


def bg_linen(rng, h, w):
    """A light, finely woven surface: little contrast to a white page."""
    g = rng.uniform(205, 245)
    base = tint(rng, (g, g * rng.uniform(0.95, 1.0), g * rng.uniform(0.88, 1.0)), 5)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    p = rng.uniform(2, 5)
    weave = 0.03 * np.sin(x * 2 * math.pi / p) + 0.03 * np.sin(y * 2 * math.pi / p * rng.uniform(0.8, 1.2))
    slub = 0.04 * smooth_noise(rng, h, w, rng.uniform(3, 12))
    return base * (0.95 + weave + slub)[..., None] * (0.95 + 0.08 * smooth_noise(rng, h, w, 150))[..., None]


def bg_marble(rng, h, w):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    turb = smooth_noise(rng, h, w, 50) * 6 + smooth_noise(rng, h, w, 15) * 2
    veins = np.abs(np.sin((x * rng.uniform(0.005, 0.02) + y * rng.uniform(0.005, 0.02)) + turb)) ** 0.3
    base = tint(rng, rng.choice([(230, 230, 225), (60, 60, 65), (200, 190, 180)]), 10)
    return base * (0.6 + 0.4 * veins)[..., None]


def bg_tiles(rng, h, w):
    s = rng.uniform(40, 160)
    base = np.array(random_colour(rng, 60, 240), np.float32)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    tile_id = (x // s) * 7 + (y // s) * 13
    var = 0.9 + 0.1 * np.sin(tile_id)
    grout = ((x % s) < 3) | ((y % s) < 3)
    img = base * var[..., None]
    img[grout] = tint(rng, (180, 180, 175), 30)
    return img


def bg_carpet(rng, h, w):
    base = np.array(random_colour(rng, 40, 200), np.float32)
    n = rng.random((h, w)).astype(np.float32)
    n = cv2.GaussianBlur(n, (0, 0), 0.8)
    return base * (0.7 + 0.6 * n[..., None]) * (0.9 + 0.2 * smooth_noise(rng, h, w, 80))[..., None]


def bg_light(rng, h, w):
    base = tint(rng, rng.choice([(235, 230, 220), (225, 225, 225), (240, 238, 230)]), 5)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    grain = 0.98 + 0.02 * np.sin(x * rng.uniform(0.2, 0.6) + smooth_noise(rng, h, w, 30) * 5)
    return base * grain[..., None]


def bg_confetti(rng, h, w):
    img = np.ones((h, w, 3), np.float32) * np.array(random_colour(rng), np.float32)
    for _ in range(int(rng.integers(60, 200))):
        col = tuple(float(c) for c in random_colour(rng))
        c = (int(rng.uniform(0, w)), int(rng.uniform(0, h)))
        if rng.random() < 0.5:
            cv2.circle(img, c, int(rng.uniform(3, 30)), col, -1)
        else:
            box = cv2.boxPoints((c, (float(rng.uniform(5, 60)), float(rng.uniform(3, 20))), float(rng.uniform(0, 180))))
            cv2.fillConvexPoly(img, box.astype(np.int32), col)
    return img


def rotated_coords(rng, h, w, max_turn):
    """Pixel coordinates turned by a small random angle (near the frame's axes) and shifted."""
    angle = rng.uniform(-max_turn, max_turn) + (math.pi / 2 if rng.random() < 0.5 else 0)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x * math.cos(angle) + y * math.sin(angle) + rng.uniform(0, 500)
    v = -x * math.sin(angle) + y * math.cos(angle) + rng.uniform(0, 500)
    return u, v


def bg_stripes(rng, h, w):
    """Striped cloth: bands of two to four colours, sharp or soft, running near one frame axis."""
    u, _ = rotated_coords(rng, h, w, 0.12)
    colours = [np.array(random_colour(rng), np.float32) for _ in range(int(rng.integers(2, 5)))]
    widths = rng.uniform(4, 45, len(colours))
    period = widths.sum()
    pos = u % period
    img = np.zeros((h, w, 3), np.float32)
    start = 0.0
    for colour, width in zip(colours, widths):
        img[(pos >= start) & (pos < start + width)] = colour
        start += width
    img = cv2.GaussianBlur(img, (0, 0), rng.uniform(0.3, 1.5))
    return img * (0.85 + 0.25 * smooth_noise(rng, h, w, rng.uniform(60, 200)))[..., None]


def bg_checks(rng, h, w):
    """Checked cloth (gingham, tartan): crossing bands near the frame axes, light weave and folds."""
    u, v = rotated_coords(rng, h, w, 0.1)
    a, b = np.array(random_colour(rng, 120, 255), np.float32), np.array(random_colour(rng, 0, 180), np.float32)
    s = rng.uniform(8, 50)
    duty = rng.uniform(0.3, 0.6)
    m = 0.5 * ((u % s) < s * duty) + 0.5 * ((v % (s * rng.uniform(0.8, 1.25))) < s * duty)
    img = a * (1 - m[..., None]) + b * m[..., None]
    p = rng.uniform(2.5, 5)
    weave = 0.05 * np.sin(u * 2 * math.pi / p) * np.sin(v * 2 * math.pi / p)
    return img * (0.85 + weave + 0.25 * smooth_noise(rng, h, w, rng.uniform(80, 200)))[..., None]


def bg_floor(rng, h, w):
    """A floor or wall of rectangular tiles, stacked or offset, with grout lines through the frame."""
    u, v = rotated_coords(rng, h, w, 0.08)
    th = rng.uniform(30, 180)
    tw = th * rng.choice([1.0, 1.0, 1.5, 2.0, 3.0])
    row = v // th
    shifted = u + ((row % 2) * tw * rng.choice([0.0, 0.5, 0.33]))
    grout_w = rng.uniform(1.5, 6)
    grout = ((v % th) < grout_w) | ((shifted % tw) < grout_w)
    base = tint(rng, random_colour(rng, 40, 245), 10)
    tile_id = row * 13 + (shifted // tw) * 7
    img = base * (0.9 + 0.08 * np.sin(tile_id))[..., None]
    img = img * (0.94 + 0.1 * smooth_noise(rng, h, w, rng.uniform(5, 40)))[..., None]
    grout_colour = tint(rng, rng.choice([(200, 200, 195), (90, 90, 90), (150, 140, 130)]), 25)
    img[grout] = grout_colour
    return cv2.GaussianBlur(img, (0, 0), rng.uniform(0.3, 1.0))


def bg_planks(rng, h, w):
    """Wood planks with dark seams across the frame, near one of its axes."""
    u, v = rotated_coords(rng, h, w, 0.1)
    base = tint(rng, rng.choice([(150, 100, 60), (190, 140, 90), (110, 70, 40), (210, 170, 120), (220, 200, 170)]), 20)
    warp = smooth_noise(rng, h, w, 60) * rng.uniform(10, 60)
    grain = np.sin((v + warp) * rng.uniform(0.08, 0.4)) * 0.5 + 0.5
    plank = rng.uniform(40, 160)
    plank_id = v // plank
    shade = (0.75 + 0.15 * grain + 0.1 * smooth_noise(rng, h, w, 3)) * (0.9 + 0.1 * np.sin(plank_id * 2.3))
    seam_w = rng.uniform(1, 4)
    seams = (v % plank) < seam_w
    # Butt joints of the planks, offset from row to row.
    joint_len = rng.uniform(200, 800)
    joints = ((u + plank_id * 137.0) % joint_len) < seam_w
    shade = np.where(seams | joints, shade * rng.uniform(0.35, 0.7), shade)
    return base * shade[..., None]


def bg_bookshelf(rng, h, w):
    """Book spines standing on shelf boards: many vertical edges and a few long horizontal ones."""
    img = np.ones((h, w, 3), np.float32) * tint(rng, (70, 50, 35), 20)
    shelf = rng.uniform(0.35, 0.8) * max(h, w)
    board = rng.uniform(10, 30)
    y0 = -rng.uniform(0, shelf)
    while y0 < h:
        x = -rng.uniform(0, 40)
        top = y0 + board
        while x < w:
            bw = rng.uniform(8, 45)
            bh = rng.uniform(0.6, 0.95) * (shelf - board)
            colour = tuple(float(c) for c in random_colour(rng, 20, 230))
            cv2.rectangle(img, (int(x), int(top + shelf - board - bh)), (int(x + bw), int(top + shelf - board)), colour, -1)
            if rng.random() < 0.5:
                band = top + shelf - board - bh * rng.uniform(0.2, 0.8)
                cv2.rectangle(img, (int(x), int(band)), (int(x + bw), int(band + 4)), (220., 200., 120.), -1)
            x += bw + rng.uniform(0, 3)
        cv2.rectangle(img, (0, int(y0)), (w, int(y0 + board)), tuple(float(c) for c in tint(rng, (150, 110, 70), 30)), -1)
        y0 += shelf
    if rng.random() < 0.5:
        img = np.ascontiguousarray(np.transpose(cv2.resize(img, (h, w)), (1, 0, 2)))
    return img


def bg_keyboard(rng, h, w):
    """A desk with a keyboard and the desk's front edge: key rows, a long case edge, a floor below."""
    img = bg_desk(rng, h, w)
    kw, kh = rng.uniform(0.5, 1.1) * w, rng.uniform(0.18, 0.35) * h
    x0, y0 = rng.uniform(-0.3, 0.7) * w, rng.uniform(-0.1, 0.9) * h
    case = tuple(float(c) for c in tint(rng, rng.choice([(30, 30, 32), (200, 200, 205), (90, 90, 95)]), 10))
    cv2.rectangle(img, (int(x0), int(y0)), (int(x0 + kw), int(y0 + kh)), case, -1)
    key = max(8.0, kh / 5.5)
    cap = tuple(min(255.0, c + rng.uniform(15, 40)) for c in case)
    for r in range(5):
        x = x0 + key * 0.2 + (r % 3) * key * 0.25
        y = y0 + key * 0.2 + r * key
        while x + key < x0 + kw:
            cv2.rectangle(img, (int(x), int(y)), (int(x + key * 0.85), int(y + key * 0.85)), cap, -1)
            x += key
    if rng.random() < 0.7:  # the desk's front edge and the floor beyond it
        edge_y = int(rng.uniform(0.1, 0.9) * h)
        floor = tint(rng, random_colour(rng, 20, 200), 10) * rng.uniform(0.4, 0.9)
        img[edge_y:] = floor * (0.9 + 0.2 * smooth_noise(rng, h - edge_y, w, 50))[..., None]
    if rng.random() < 0.5:
        img = np.ascontiguousarray(np.transpose(cv2.resize(img, (h, w)), (1, 0, 2)))
    return img


def bg_ticking(rng, h, w):
    """Mattress ticking (held out): thin dark pinstripes in pairs on a light ground, exactly upright
    or level."""
    ground = tint(rng, (235, 232, 225), 8)
    stripe = tint(rng, rng.choice([(40, 50, 110), (110, 40, 40), (40, 40, 40)]), 15)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u = x if rng.random() < 0.5 else y
    period = rng.uniform(12, 40)
    gap = rng.uniform(3, 6)
    width = rng.uniform(1, 2.5)
    pos = (u + rng.uniform(0, period)) % period
    m = ((pos < width) | ((pos >= gap) & (pos < gap + width))).astype(np.float32)
    img = ground * (1 - m[..., None]) + stripe * m[..., None]
    return img * (0.93 + 0.1 * smooth_noise(rng, h, w, rng.uniform(80, 200)))[..., None]


def bg_parquet(rng, h, w):
    """Herringbone parquet (held out): short blocks at right angles, joints at 45 degrees."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    size = rng.uniform(15, 35)
    a, b = (x + y) / math.sqrt(2), (x - y) / math.sqrt(2)
    cell_a, cell_b = a // size, b // (size * 3)
    turned = ((cell_a + cell_b) % 2).astype(bool)
    joints = ((a % size) < 1.5) | ((b % (size * 3)) < 1.5)
    base = tint(rng, rng.choice([(170, 120, 70), (120, 80, 45), (200, 160, 110)]), 20)
    shade = np.where(turned, 0.9, 1.05) * (0.9 + 0.15 * np.sin((cell_a * 7 + cell_b * 3)))
    img = base * shade[..., None] * (0.9 + 0.1 * smooth_noise(rng, h, w, 4))[..., None]
    img[joints] *= 0.55
    return img


def bg_newsprint(rng, h, w):
    """Other printed paper under the page: a newspaper or printout in columns of dense text at the size
    of a page's print, with headlines and a picture or two, at any angle, often greyer than the page."""
    scale = 1.6
    sh, sw = int(h * scale), int(w * scale)
    g = rng.uniform(165, 240)
    image = Image.new("RGB", (sw, sh), tuple(int(np.clip(g + t, 0, 255)) for t in rng.uniform(-8, 4, 3)))
    draw = ImageDraw.Draw(image)
    cols = int(rng.integers(2, 6))
    gutter = sw * rng.uniform(0.01, 0.03)
    cw = (sw - gutter * (cols + 1)) / cols
    size = int(rng.uniform(5, 11))
    c = (int(rng.uniform(20, 80)),) * 3
    for i in range(cols):
        x0 = gutter + i * (cw + gutter)
        y = rng.uniform(0, 40)
        while y < sh:
            part = rng.random()
            if part < 0.08:
                ph = rng.uniform(0.1, 0.3) * sh
                image.paste(Image.fromarray(photo_content(rng, int(cw), int(ph))), (int(x0), int(y)))
                y += ph + size
            elif part < 0.2:
                y = text_block(draw, rng, x0, y, x0 + cw, y + size * 5, int(size * rng.uniform(1.8, 3)), c,
                               spacing=1.2) + size
            else:
                y = text_block(draw, rng, x0, y, x0 + cw, y + size * rng.uniform(6, 30), size, c, spacing=1.3) + size
    img = np.asarray(image).astype(np.float32)
    m = cv2.getRotationMatrix2D((sw / 2, sh / 2), rng.uniform(-180, 180), 1.0)
    img = cv2.warpAffine(img, m, (sw, sh), borderMode=cv2.BORDER_REFLECT)
    y0, x0 = (sh - h) // 2, (sw - w) // 2
    return cv2.GaussianBlur(img[y0:y0 + h, x0:x0 + w], (0, 0), rng.uniform(0.3, 1.2))


BACKGROUNDS = {
    "newsprint": bg_newsprint,
    "ticking": bg_ticking, "parquet": bg_parquet,
    "stripes": bg_stripes, "checks": bg_checks, "floor": bg_floor, "planks": bg_planks,
    "bookshelf": bg_bookshelf, "keyboard": bg_keyboard,
    "mat": bg_mat, "printed": bg_printed,
    "bricks": bg_bricks, "granite": bg_granite, "edge": bg_edge, "linen": bg_linen,
    "wood": bg_wood, "cloth": bg_cloth, "desk": bg_desk, "pattern": bg_pattern, "white": bg_white,
    "marble": bg_marble, "tiles": bg_tiles, "carpet": bg_carpet, "light": bg_light, "confetti": bg_confetti,
}


# ---------------------------------------------------------------------------------------------
# Geometry

def page_quad(rng, frame_w, frame_h, page_aspect, allow_outside):
    """Corners (tl, tr, br, bl) of a tilted, rotated page seen through a pinhole camera."""
    hw, hh = 0.5, 0.5 * page_aspect
    rect = np.array([[-hw, -hh, 0], [hw, -hh, 0], [hw, hh, 0], [-hw, hh, 0]], np.float64)
    tilt = math.radians(rng.uniform(0, 30) if rng.random() < 0.85 else rng.uniform(0, 10))
    phi = rng.uniform(0, 2 * math.pi)
    axis = np.array([math.cos(phi), math.sin(phi), 0.0])
    rot, _ = cv2.Rodrigues(axis * tilt)
    pts = rect @ rot.T
    dist = rng.uniform(1.2, 2.5) * max(hw, hh) * 2
    proj = pts[:, :2] / (pts[:, 2:3] + dist)
    roll = rng.normal(0, 4) if rng.random() < 0.85 else rng.uniform(-30, 30)
    roll = math.radians(float(np.clip(roll, -10, 10)) if abs(roll) < 10 or rng.random() < 0.5 else roll)
    c, s = math.cos(roll), math.sin(roll)
    proj = proj @ np.array([[c, s], [-s, c]])
    area = cv2.contourArea(proj.astype(np.float32))
    share = rng.uniform(0.15, 0.95)
    proj *= math.sqrt(share * frame_w * frame_h / area)
    lo, hi = proj.min(0), proj.max(0)
    size = hi - lo
    frame = np.array([frame_w, frame_h], np.float64)
    if not allow_outside:
        fit = min(1.0, *((frame - 6) / size))
        proj *= fit
        lo, hi = proj.min(0), proj.max(0)
        room = np.maximum(frame - 4 - (hi - lo), 0)
        offset = 2 + room * rng.random(2) - lo
    else:
        # Push the page so that part of it leaves the frame.
        offset = frame / 2 - (lo + hi) / 2 + rng.uniform(-0.5, 0.5, 2) * np.maximum(size, frame) * 0.6
    return proj + offset


def within_detector_limits(corners, image_size, margin=0.0):
    """Whether a page passes the library detector's tests for a page candidate, measured in its work
    frame (312 x 416, or 416 x 312 for a landscape image): each corner in its own quadrant around
    the work frame's centre, edges near upright and near parallel, area at least 15 % of the work
    frame, sides not too short. Pages outside these limits are never reported by that detector.
    With a margin m the angle and parallel tests keep m degrees and the area m * 5 % clear of their
    limits: the lines the detector finds deviate by a pixel or so from the true edges."""
    w, h = image_size
    work = (416, 312) if w > h else (312, 416)
    p = np.asarray(corners, float) * np.array([work[0] / w, work[1] / h])
    top, bottom = np.linalg.norm(p[0] - p[1]), np.linalg.norm(p[3] - p[2])
    left, right = np.linalg.norm(p[0] - p[3]), np.linalg.norm(p[1] - p[2])
    vertical, horizontal = np.array([0.0, 1.0]), np.array([1.0, 0.0])
    a_top, a_bottom = _edge_angle(vertical, p[0], p[1]), _edge_angle(vertical, p[3], p[2])
    a_left, a_right = _edge_angle(horizontal, p[0], p[3]), _edge_angle(horizontal, p[1], p[2])
    cx, cy = work[0] / 2, work[1] / 2
    quadrants = (p[0][0] <= cx and p[0][1] <= cy and p[1][0] > cx and p[1][1] <= cy
                 and p[2][0] > cx and p[2][1] > cy and p[3][0] <= cx and p[3][1] > cy)
    return bool(quadrants and cv2.contourArea(p.astype(np.float32)) >= 0.15 * 312 * 416 * (1 + 0.05 * margin)
                and abs(a_top - a_bottom) <= 5 - margin and abs(a_left - a_right) <= 5 - margin
                and min(a_top, a_bottom) >= 85 + margin and min(a_left, a_right) >= 80 + margin
                and bottom / top >= 0.5 and min(top, bottom) >= 0.1 * work[0] and min(left, right) >= 0.1 * work[1])


# The detector erases a band of about 3 pixels along the border of the 256 x 256 map.
REPORTABLE_MAP_MARGIN = 3


def reportable(corners, image_size, margin=0.0):
    """A page the detector's geometry can report: within its limits (with the given margin), and every
    corner inside the frame at least REPORTABLE_MAP_MARGIN map pixels from its border."""
    size = np.asarray(image_size, float)
    q = (np.asarray(corners, float) + 0.5) * (MODEL_SIZE / size) - 0.5
    inside = (q >= REPORTABLE_MAP_MARGIN).all() and (q <= MODEL_SIZE - 1 - REPORTABLE_MAP_MARGIN).all()
    return bool(inside and within_detector_limits(corners, image_size, margin))


def _edge_angle(ref, a, b):
    v = np.asarray(a, float) - np.asarray(b, float)
    cos = np.dot(ref, v) / (np.linalg.norm(ref) * np.linalg.norm(v))
    angle = math.degrees(math.acos(np.clip(cos, -1, 1)))
    return 180 - angle if angle > 90 else angle


def tilted_page(rng, page_aspect, max_tilt, axis_spread, max_roll, area_share, frame_area):
    """Corners of a page around the origin: tilted by up to max_tilt degrees about an axis within
    axis_spread degrees of a frame axis, seen through a pinhole, turned by up to max_roll degrees in
    the image and scaled to a share of the frame's area drawn from area_share."""
    hw, hh = 0.5, 0.5 * page_aspect
    rect = np.array([[-hw, -hh, 0], [hw, -hh, 0], [hw, hh, 0], [-hw, hh, 0]], np.float64)
    tilt = math.radians(rng.uniform(0, max_tilt))
    phi = rng.choice([0.0, math.pi / 2, math.pi, 3 * math.pi / 2]) + math.radians(rng.uniform(-axis_spread, axis_spread))
    rot, _ = cv2.Rodrigues(np.array([math.cos(phi), math.sin(phi), 0.0]) * tilt)
    pts = rect @ rot.T
    proj = pts[:, :2] / (pts[:, 2:3] + rng.uniform(1.2, 2.5) * max(hw, hh) * 2)
    roll = math.radians(rng.uniform(-max_roll, max_roll))
    c, s = math.cos(roll), math.sin(roll)
    proj = proj @ np.array([[c, s], [-s, c]])
    return proj * math.sqrt(rng.uniform(*area_share) * frame_area / cv2.contourArea(proj.astype(np.float32)))


def scan_quad(rng, frame_w, frame_h, page_aspect):
    """Corners of a page posed as the detector accepts it: turned by at most 4 degrees, tilted up to
    30 degrees about a frame axis (a symmetric keystone), anywhere in the frame (up to its edge) as
    long as the geometry can report it. Drawn again until it can."""
    frame = np.array([frame_w, frame_h], np.float64)
    while True:
        proj = tilted_page(rng, page_aspect, 30, 3, 4, (0.15, 0.95), frame_w * frame_h)
        lo, hi = proj.min(0), proj.max(0)
        if ((hi - lo) > frame * 0.98).any():
            continue
        quad = proj - lo + rng.random(2) * (frame - (hi - lo))
        if reportable(quad, (frame_w, frame_h)):
            return quad


def add_lighting(rng, img, strong_shadow):
    h, w = img.shape[:2]
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    # Uneven light: linear gradient plus a soft spot.
    a = rng.uniform(0, 2 * math.pi)
    g = (x * math.cos(a) + y * math.sin(a)) / max(h, w)
    light = 1 + rng.uniform(0, 0.35) * (g - g.mean())
    cx, cy = rng.uniform(0, w), rng.uniform(0, h)
    light += rng.uniform(0, 0.25) * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * (max(h, w) * rng.uniform(0.2, 0.6)) ** 2))
    light *= rng.uniform(0.75, 1.1)
    if strong_shadow or rng.random() < 0.35:
        # A shadow of a hand or phone: a polygon from one side, blurred.
        n = int(rng.integers(3, 7))
        poly = np.stack([rng.uniform(-0.2, 1.2, n) * w, rng.uniform(-0.2, 1.2, n) * h], 1)
        side = int(rng.integers(0, 4))
        anchor = [(0, 0), (w, 0), (w, h), (0, h)][side]
        poly = np.vstack([poly, anchor]).astype(np.float32)
        hull = cv2.convexHull(poly).astype(np.int32)
        mask = np.zeros((h, w), np.float32)
        cv2.fillConvexPoly(mask, hull, 1.0)
        mask = cv2.GaussianBlur(mask, (0, 0), rng.uniform(3, 25))
        depth = rng.uniform(0.4, 0.65) if strong_shadow else rng.uniform(0.1, 0.45)
        light *= 1 - depth * mask
    tint_ = rng.uniform(0.9, 1.1, 3).astype(np.float32)
    return img * light[..., None] * tint_


def degrade(rng, img):
    """Camera faults: blur, noise and JPEG compression. Returns uint8."""
    if rng.random() < 0.6:
        img = cv2.GaussianBlur(img, (0, 0), rng.uniform(0.3, 2.0))
    if rng.random() < 0.15:
        k = int(rng.integers(3, 9))
        kernel = np.zeros((k, k), np.float32)
        a = rng.uniform(0, math.pi)
        cv2.line(kernel, (int(k / 2 - math.cos(a) * k / 2), int(k / 2 - math.sin(a) * k / 2)),
                 (int(k / 2 + math.cos(a) * k / 2), int(k / 2 + math.sin(a) * k / 2)), 1.0)
        img = cv2.filter2D(img, -1, kernel / max(kernel.sum(), 1))
    img = img + rng.normal(0, rng.uniform(0, 8), img.shape).astype(np.float32)
    img = np.clip(img, 0, 255).astype(np.uint8)
    ok, buf = cv2.imencode(".jpg", img, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(30, 96))])
    return cv2.imdecode(buf, cv2.IMREAD_UNCHANGED)


def frame_size(rng):
    r = rng.random()
    long_side = int(rng.choice([640, 720, 800]))
    short = long_side * 3 // 4 if r < 0.9 else long_side * 9 // 16
    return (short, long_side) if rng.random() < 0.55 else (long_side, short)


def place_page(rng, page, quad, bg):
    """The page warped onto the surface at quad (blurred first where it shrinks), often over the
    sheet's own drop shadow."""
    ph, pw = page.shape[:2]
    fh, fw = bg.shape[:2]
    scale = math.sqrt(cv2.contourArea(quad.astype(np.float32)) / (pw * ph))
    if scale < 0.8:
        page = cv2.GaussianBlur(page, (0, 0), 0.45 / scale)
    src = np.array([[0, 0], [pw, 0], [pw, ph], [0, ph]], np.float32)
    H = cv2.getPerspectiveTransform(src, quad.astype(np.float32))
    warped = cv2.warpPerspective(page, H, (fw, fh), flags=cv2.INTER_LINEAR)
    mask = cv2.warpPerspective(np.ones((ph, pw), np.float32), H, (fw, fh), flags=cv2.INTER_LINEAR)
    if rng.random() < 0.6:
        shift = rng.uniform(-6, 6, 2)
        M = np.float32([[1, 0, shift[0]], [0, 1, shift[1]]])
        drop = cv2.GaussianBlur(cv2.warpAffine(mask, M, (fw, fh)), (0, 0), rng.uniform(2, 8))
        bg *= (1 - rng.uniform(0.1, 0.4) * drop)[..., None]
    return bg * (1 - mask[..., None]) + warped * mask[..., None]


def compose(rng, page_kinds, backgrounds, outside_share=0.15, strong_shadow=None, scan_share=0.0):
    """One photo of a page: (RGB uint8 frame, corners tl,tr,br,bl in frame pixels, info dict). A share
    scan_share of the pages is posed as the detector accepts it (scan_quad)."""
    fw, fh = frame_size(rng)
    kind = page_kinds[int(rng.integers(len(page_kinds)))]
    bg_name = backgrounds[int(rng.integers(len(backgrounds)))]
    if strong_shadow is None:
        strong_shadow = rng.random() < 0.1
    outside = rng.random() < outside_share
    bg = BACKGROUNDS[bg_name](rng, fh, fw).astype(np.float32)

    tex_w = 400 if kind != "receipt" else 260
    page = render_page(rng, kind, tex_w)
    ph, pw = page.shape[:2]
    if kind != "receipt" and rng.random() < 0.2:  # landscape page
        page = np.ascontiguousarray(np.rot90(page, int(rng.choice([1, 3]))))
        ph, pw = page.shape[:2]
    if scan_share > 0 and rng.random() < scan_share:
        outside = False
        quad = scan_quad(rng, fw, fh, ph / pw)
    else:
        quad = page_quad(rng, fw, fh, ph / pw, outside)

    img = place_page(rng, page, quad, bg)
    img = add_lighting(rng, img, strong_shadow)
    img = degrade(rng, img)
    info = {"page": kind, "background": bg_name, "strong_shadow": bool(strong_shadow), "outside": bool(outside),
            "page_size": [pw, ph]}
    return img, quad, info


def squeeze(frame):
    """The detector's model input: bilinear resize to 256 x 256, aspect not kept."""
    return cv2.resize(frame, (MODEL_SIZE, MODEL_SIZE), interpolation=cv2.INTER_LINEAR)


def targets(quad, frame_w, frame_h):
    """Edge lines and filled region at 256 x 256 for page corners given in frame pixels."""
    shift = 4
    # Pixel centres map as in cv2.resize: x_map = (x_frame + 0.5) * scale - 0.5.
    q = (quad + 0.5) * np.array([MODEL_SIZE / frame_w, MODEL_SIZE / frame_h]) - 0.5
    pts = np.round(q * (1 << shift)).astype(np.int32).reshape(-1, 1, 2)
    edge = np.zeros((MODEL_SIZE, MODEL_SIZE), np.uint8)
    cv2.polylines(edge, [pts], True, 1, EDGE_THICKNESS, cv2.LINE_8, shift)
    region = np.zeros((MODEL_SIZE, MODEL_SIZE), np.uint8)
    cv2.fillPoly(region, [pts], 1, cv2.LINE_8, shift)
    return edge, region


def training_sample(seed, pages=TRAIN_PAGES, backgrounds=TRAIN_BACKGROUNDS, scan_share=0.0):
    rng = np.random.default_rng(seed)
    frame, quad, _ = compose(rng, pages, backgrounds, scan_share=scan_share)
    edge, region = targets(quad, frame.shape[1], frame.shape[0])
    return squeeze(frame), edge, region


# ---------------------------------------------------------------------------------------------
# Still photos of letters (the sixth kind of training set): hand-held photos of a page, turned more
# than the live camera's guided frames, with what lies on and around a page on a desk.

PHOTO_LETTERHEAD_SHARE = 0.5
PHOTO_NEWSPRINT_SHARE = 0.3
PHOTO_HARDSHIPS = {"sheet": 0.15, "fold": 0.15, "hard_shadow": 0.3, "thumb": 0.15, "border": 0.15}


def photo_quad(rng, frame_w, frame_h, page_aspect, border):
    """Corners of a hand-held photo's page: turned by up to 12 degrees, seen from below or the side
    (tilt up to 25 degrees), a third to most of the frame; inside the frame, or reaching up to 4 % of
    its size past the frame's border."""
    proj = tilted_page(rng, page_aspect, 25, 30, 12, (0.3, 0.85), frame_w * frame_h)
    frame = np.array([frame_w, frame_h], np.float64)
    lo, hi = proj.min(0), proj.max(0)
    if border:
        size = hi - lo
        proj *= min(1.0, *((frame * 1.04) / size))
        lo, hi = proj.min(0), proj.max(0)
        # Past one side of the frame by up to 4 % of the page's size, or touching it.
        offset = frame / 2 - (lo + hi) / 2
        axis = int(rng.integers(2))
        sign = rng.choice([-1.0, 1.0])
        reach = (hi - lo)[axis] * rng.uniform(-0.005, 0.04)
        offset[axis] += sign * (frame[axis] / 2 - (hi - lo)[axis] / 2 + reach)
        return proj + offset
    proj *= min(1.0, *((frame - 6) / (hi - lo)))
    lo, hi = proj.min(0), proj.max(0)
    room = np.maximum(frame - 4 - (hi - lo), 0)
    return proj + 2 + room * rng.random(2) - lo


def fold_page(rng, page):
    """A crease across the page: one part a little darker, a thin line of shade and light along it."""
    ph, pw = page.shape[:2]
    out = page.copy()
    shade = rng.uniform(0.8, 0.95)
    if rng.random() < 0.6:
        at = int(ph * rng.choice([1 / 3, 1 / 2, 2 / 3]) + rng.uniform(-0.02, 0.02) * ph)
        out[at:] *= shade
        out[max(0, at - 2):at] *= 0.75
        out[at:at + 2] = np.minimum(255, out[at:at + 2] * 1.1)
    else:
        at = int(pw / 2 + rng.uniform(-0.05, 0.05) * pw)
        out[:, at:] *= shade
        out[:, max(0, at - 2):at] *= 0.75
    return out


def sheet_under(rng, bg, quad):
    """A second sheet under the page, blank or printed, turned and shifted so that its edges show."""
    fh, fw = bg.shape[:2]
    centre = quad.mean(0)
    turn = math.radians(rng.uniform(4, 25) * rng.choice([-1, 1]))
    c, s = math.cos(turn), math.sin(turn)
    shift = (quad.max(0) - quad.min(0)) * rng.uniform(-0.15, 0.15, 2)
    under = (quad - centre) @ np.array([[c, s], [-s, c]]) * rng.uniform(0.9, 1.05) + centre + shift
    if rng.random() < 0.5:
        sheet = np.ones((400, 300, 3), np.float32) * np.array(paper_colour(rng), np.float32)
    else:
        sheet = render_page(rng, ("text", "letter", "table")[int(rng.integers(3))], 300)
    sh, sw = sheet.shape[:2]
    src = np.array([[0, 0], [sw, 0], [sw, sh], [0, sh]], np.float32)
    H = cv2.getPerspectiveTransform(src, under.astype(np.float32))
    warped = cv2.warpPerspective(sheet, H, (fw, fh), flags=cv2.INTER_LINEAR)
    mask = cv2.warpPerspective(np.ones((sh, sw), np.float32), H, (fw, fh), flags=cv2.INTER_LINEAR)
    return bg * (1 - mask[..., None]) + warped * mask[..., None] * rng.uniform(0.85, 1.0)


def hard_shadow(rng, img):
    """The sharp shadow of a phone, a hand or a lamp's shade: a region bounded by one or two straight
    lines across the frame, darkened by a third to a half, its edge blurred by a pixel or two."""
    h, w = img.shape[:2]
    a = rng.uniform(0, math.pi)
    d = np.array([math.cos(a), math.sin(a)])
    p = np.array([rng.uniform(0.15, 0.85) * w, rng.uniform(0.15, 0.85) * h])
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    inside = (x - p[0]) * d[1] - (y - p[1]) * d[0] > 0
    if rng.random() < 0.4:  # a corner of the shadow: a second edge
        b = a + rng.uniform(0.5, 2.2)
        e = np.array([math.cos(b), math.sin(b)])
        inside &= (x - p[0]) * e[1] - (y - p[1]) * e[0] < 0
    mask = cv2.GaussianBlur(inside.astype(np.float32), (0, 0), rng.uniform(0.4, 2.5))
    return img * (1 - rng.uniform(0.3, 0.6) * mask)[..., None]


def thumb(rng, img, quad):
    """One or two fingers reaching over an edge of the page from outside."""
    h, w = img.shape[:2]
    i = int(rng.integers(4))
    a, b = quad[i], quad[(i + 1) % 4]
    point = a + (b - a) * rng.uniform(0.15, 0.85)
    inward = quad.mean(0) - point
    inward /= np.linalg.norm(inward)
    size = rng.uniform(0.035, 0.07) * min(h, w)
    skin = np.array([(230, 185, 160), (200, 150, 125), (165, 115, 90), (120, 80, 60)][int(rng.integers(4))],
                    np.float32) + rng.uniform(-15, 15, 3)
    mask = np.zeros((h, w), np.float32)
    for k in range(1 if rng.random() < 0.6 else 2):
        centre = point + inward * size * rng.uniform(0.1, 0.8) + (b - a) / np.linalg.norm(b - a) * size * 1.8 * k
        angle = math.degrees(math.atan2(inward[1], inward[0])) + rng.uniform(-15, 15)
        cv2.ellipse(mask, (int(centre[0]), int(centre[1])), (int(size * rng.uniform(1.6, 2.6)), int(size)), angle,
                    0, 360, 1, -1)
    mask = cv2.GaussianBlur(mask, (0, 0), max(0.5, size * 0.06))
    shade = 0.8 + 0.3 * smooth_noise(rng, h, w, max(4.0, size / 2))
    return img * (1 - mask[..., None]) + (skin * shade[..., None]) * mask[..., None]


def compose_photo(rng):
    """One still photo of a letter: (RGB uint8 frame, corners tl, tr, br, bl in frame pixels, info)."""
    fw, fh = frame_size(rng)
    drawn = {name: bool(rng.random() < p) for name, p in sorted(PHOTO_HARDSHIPS.items())}
    if rng.random() < PHOTO_LETTERHEAD_SHARE:
        kind = "letterhead"
    else:
        kind = MORE_TRAIN_PAGES[int(rng.integers(len(MORE_TRAIN_PAGES)))]
    if rng.random() < PHOTO_NEWSPRINT_SHARE:
        bg_name = "newsprint"
    else:
        bg_name = LINE_TRAIN_BACKGROUNDS[int(rng.integers(len(LINE_TRAIN_BACKGROUNDS)))]
    bg = BACKGROUNDS[bg_name](rng, fh, fw).astype(np.float32)
    page = render_page(rng, kind, 400 if kind != "receipt" else 260)
    if drawn["fold"]:
        page = fold_page(rng, page)
    ph, pw = page.shape[:2]
    quad = photo_quad(rng, fw, fh, ph / pw, drawn["border"])
    if drawn["sheet"]:
        bg = sheet_under(rng, bg, quad)
    img = place_page(rng, page, quad, bg)
    if drawn["thumb"]:
        img = thumb(rng, img, quad)
    if drawn["hard_shadow"]:
        img = hard_shadow(rng, img)
    img = add_lighting(rng, img, False)
    img = degrade(rng, img)
    info = {"page": kind, "background": bg_name, "hardships": sorted(k for k, v in drawn.items() if v)}
    return img, quad, info


def photo_sample(seed):
    rng = np.random.default_rng(seed)
    frame, quad, _ = compose_photo(rng)
    edge, region = targets(quad, frame.shape[1], frame.shape[0])
    return squeeze(frame), edge, region
