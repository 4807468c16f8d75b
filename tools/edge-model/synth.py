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
HELDOUT_BACKGROUNDS = ("marble", "tiles", "carpet", "light", "confetti")
# Held-out backgrounds that make the hard subset (with strong shadows on any background).
HARD_BACKGROUNDS = ("light", "confetti")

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


BACKGROUNDS = {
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


def compose(rng, page_kinds, backgrounds, outside_share=0.15, strong_shadow=None):
    """One photo of a page: (RGB uint8 frame, corners tl,tr,br,bl in frame pixels, info dict)."""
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
    quad = page_quad(rng, fw, fh, ph / pw, outside)

    scale = math.sqrt(cv2.contourArea(quad.astype(np.float32)) / (pw * ph))
    if scale < 0.8:
        page = cv2.GaussianBlur(page, (0, 0), 0.45 / scale)
    src = np.array([[0, 0], [pw, 0], [pw, ph], [0, ph]], np.float32)
    H = cv2.getPerspectiveTransform(src, quad.astype(np.float32))
    warped = cv2.warpPerspective(page, H, (fw, fh), flags=cv2.INTER_LINEAR)
    mask = cv2.warpPerspective(np.ones((ph, pw), np.float32), H, (fw, fh), flags=cv2.INTER_LINEAR)
    if rng.random() < 0.6:  # the sheet's own drop shadow on the surface
        shift = rng.uniform(-6, 6, 2)
        M = np.float32([[1, 0, shift[0]], [0, 1, shift[1]]])
        drop = cv2.GaussianBlur(cv2.warpAffine(mask, M, (fw, fh)), (0, 0), rng.uniform(2, 8))
        bg *= (1 - rng.uniform(0.1, 0.4) * drop)[..., None]
    img = bg * (1 - mask[..., None]) + warped * mask[..., None]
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


def training_sample(seed, pages=TRAIN_PAGES, backgrounds=TRAIN_BACKGROUNDS):
    rng = np.random.default_rng(seed)
    frame, quad, _ = compose(rng, pages, backgrounds)
    edge, region = targets(quad, frame.shape[1], frame.shape[0])
    return squeeze(frame), edge, region
