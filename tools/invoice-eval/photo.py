"""A phone photo of a printed page: the 300 dpi render lies on a desk and is taken by hand, turned, seen
from the side, under uneven light, a little out of focus, with sensor noise, written as a phone writes
its JPEG. The page's corners in the photo go into a JSON file beside it (top-left, top-right,
bottom-right, bottom-left), with the hardships drawn for it.

A profile says how hard the photos are. Both add to the first set's photos (a dark desk, the whole page
in the picture, soft light) what real phone photos have: busy or patterned desks,
desks as light as the paper, strong perspective, curled or folded paper, a hard shadow across the
page, motion blur, the noise of low light, glare, a low JPEG quality, a smaller sensor, the page
touching the frame's border, a thumb over an edge, a pen, a second sheet under the page. The held-out
profile draws its desks from other families and its hardships from other ranges, so that nothing
chosen on the development photos is fitted to it."""
import json

import cv2
import numpy as np

PROFILES = {
    "dev": {"desks": ["wood", "stone", "cloth", "laminate", "checks", "newspaper"], "angle": 10, "keystone": 0.12,
            "side": 0.03, "fill": (0.66, 0.9), "jpeg": (60, 90), "focus": (0.6, 1.8), "noise": (2.0, 5.0),
            "shake": (3, 7), "odds": {"curl": 0.2, "fold": 0.2, "hard_shadow": 0.25, "motion": 0.2, "low_light": 0.2,
                                      "glare": 0.15, "border": 0.15, "thumb": 0.15, "pen": 0.1, "sheet": 0.1,
                                      "small_sensor": 0.3, "warm": 0.3}},
    "heldout": {"desks": ["planks", "marble", "carpet", "stripes", "blobs", "grey"], "angle": 12, "keystone": 0.14,
                "side": 0.04, "fill": (0.62, 0.92), "jpeg": (55, 88), "focus": (0.7, 2.0), "noise": (2.5, 6.0),
                "shake": (3, 8), "odds": {"curl": 0.25, "fold": 0.2, "hard_shadow": 0.3, "motion": 0.25,
                                          "low_light": 0.25, "glare": 0.2, "border": 0.2, "thumb": 0.2, "pen": 0.15,
                                          "sheet": 0.12, "small_sensor": 0.35, "warm": 0.35}},
}


# ---- Desks ----

def smooth_noise(rng, h, w, cell, sigma_x, sigma_y=None):
    """Noise in -1..1, smooth over about sigma cells of `cell` pixels."""
    small = rng.normal(0, 1, (max(2, h // cell), max(2, w // cell))).astype(np.float32)
    small = cv2.GaussianBlur(small, (0, 0), sigmaX=sigma_x, sigmaY=sigma_y or sigma_x)
    big = cv2.resize(small, (w, h), interpolation=cv2.INTER_LINEAR)
    return big / max(1e-6, float(np.abs(big).max()))


def turned(img, rng):
    """The pattern turned by a random angle about the middle (the desk is not square to the phone)."""
    h, w = img.shape[:2]
    m = cv2.getRotationMatrix2D((w / 2, h / 2), rng.uniform(-30, 30), 1.5)
    return cv2.warpAffine(img, m, (w, h), borderMode=cv2.BORDER_REFLECT)


def desk(kind, size, rng):
    h, w = size
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32) if kind in ("checks", "stripes") else (None, None)
    if kind == "wood":  # dark grain along x
        base = np.array([70, 95, 130], np.float32)
        return base * (1 + 0.18 * smooth_noise(rng, h, w, 8, 12, 1.2)[..., None])
    if kind == "stone":
        base = np.array([105, 110, 112], np.float32)
        return base * (1 + 0.18 * smooth_noise(rng, h, w, 8, 2.5)[..., None])
    if kind == "cloth":
        base = np.array([60, 70, 55], np.float32)
        return base * (1 + 0.18 * smooth_noise(rng, h, w, 8, 2.5)[..., None])
    if kind == "laminate":  # a light office desk, nearly the paper's colour
        base = np.array(rng.uniform([185, 195, 200], [215, 222, 228]), np.float32)
        return base * (1 + 0.04 * smooth_noise(rng, h, w, 8, 6, 1)[..., None])
    if kind == "grey":  # a light grey desk with a faint speckle
        base = np.full(3, rng.uniform(175, 210), np.float32)
        return base * (1 + 0.05 * rng.normal(0, 1, (h, w, 1)).astype(np.float32))
    if kind == "checks":  # a checked tablecloth
        cell = rng.uniform(60, 220)
        a = np.array(rng.uniform(30, 230, 3), np.float32)
        b = np.array(rng.uniform(180, 245, 3), np.float32)
        mask = ((xx // cell + yy // cell) % 2)[..., None]
        img = a * mask + b * (1 - mask)
        return turned(cv2.GaussianBlur(img, (0, 0), 1.5), rng)
    if kind == "stripes":
        period = rng.uniform(30, 120)
        a = np.array(rng.uniform(20, 200, 3), np.float32)
        b = np.array(rng.uniform(150, 240, 3), np.float32)
        t = (0.5 + 0.5 * np.sin(2 * np.pi * xx / period))[..., None]
        return turned(a * t + b * (1 - t), rng)
    if kind == "newspaper":  # other printed paper: rows of word-like marks
        img = np.full((h, w, 3), rng.uniform(170, 215), np.float32)
        row = int(rng.uniform(28, 60))
        for y in range(0, h, row):
            x = int(rng.uniform(0, 40))
            while x < w:
                word = int(rng.uniform(30, 160))
                cv2.rectangle(img, (x, y + row // 4), (x + word, y + row // 2 + 4), (60, 60, 60), -1)
                x += word + int(rng.uniform(15, 40))
        return turned(cv2.GaussianBlur(img, (0, 0), 2.0), rng)
    if kind == "planks":  # floor boards: wood with dark gaps, long straight lines
        base = np.array(rng.uniform([60, 90, 120], [110, 150, 190]), np.float32)
        img = base * (1 + 0.15 * smooth_noise(rng, h, w, 8, 14, 1.0)[..., None])
        width = int(rng.uniform(180, 420))
        for x in range(int(rng.uniform(0, width)), w, width):
            img[:, x:x + 8] *= 0.45
        return turned(img, rng)
    if kind == "marble":  # light stone with dark veins
        base = np.array(rng.uniform(190, 235, 3), np.float32)
        veins = np.abs(smooth_noise(rng, h, w, 4, 10))
        veins = np.clip(1 - veins * 25, 0, 1)
        return base * (1 - 0.35 * veins[..., None]) * (1 + 0.05 * smooth_noise(rng, h, w, 8, 3)[..., None])
    if kind == "carpet":  # fine coloured speckle
        base = np.array(rng.uniform(40, 160, 3), np.float32)
        speckle = rng.normal(0, 1, (h // 2, w // 2, 3)).astype(np.float32)
        speckle = cv2.resize(speckle, (w, h), interpolation=cv2.INTER_NEAREST)
        return base * (1 + 0.25 * speckle)
    if kind == "blobs":  # a printed tablecloth: coloured flowers
        img = np.full((h, w, 3), rng.uniform(200, 240, 3), np.float32)
        for _ in range(int(h * w / 40000)):
            centre = (int(rng.uniform(0, w)), int(rng.uniform(0, h)))
            cv2.circle(img, centre, int(rng.uniform(15, 70)), tuple(float(c) for c in rng.uniform(30, 220, 3)), -1)
        return cv2.GaussianBlur(img, (0, 0), 1.2)
    raise ValueError(kind)


# ---- What lies on and around the page ----

def curl(page, rng):
    """The page bows: every column shifts down by a sine over the width, strongest at one edge."""
    ph, pw = page.shape[:2]
    amp = rng.uniform(0.006, 0.02) * ph
    yy, xx = np.mgrid[0:ph, 0:pw].astype(np.float32)
    along = yy / ph if rng.random() < 0.5 else 1 - yy / ph
    dy = amp * np.sin(np.pi * xx / pw) * along ** 2
    return cv2.remap(page, xx, yy - dy, cv2.INTER_LINEAR, borderMode=cv2.BORDER_REPLICATE)


def fold(page, rng):
    """A crease across the page: one half a little darker, a thin line of light and shade along it."""
    ph, pw = page.shape[:2]
    out = page.copy()
    if rng.random() < 0.6:  # folded in three, as a letter comes out of its envelope
        at = int(ph * rng.choice([1 / 3, 2 / 3]) + rng.uniform(-20, 20))
        out[at:] *= rng.uniform(0.86, 0.96)
        out[at - 3:at] *= 0.75
        out[at:at + 3] = np.minimum(255, out[at:at + 3] * 1.08)
    else:
        at = int(pw / 2 + rng.uniform(-30, 30))
        out[:, at:] *= rng.uniform(0.86, 0.96)
        out[:, at - 3:at] *= 0.75
    return out


def thumb(photo, corners, rng):
    """A thumb over one edge of the page, reaching in from outside."""
    h, w = photo.shape[:2]
    i = int(rng.integers(4))
    a, b = corners[i], corners[(i + 1) % 4]
    point = a + (b - a) * rng.uniform(0.25, 0.75)
    inward = np.mean(corners, axis=0) - point
    inward /= np.linalg.norm(inward)
    size = 0.05 * min(h, w)
    centre = point + inward * size * rng.uniform(0.2, 0.6)
    angle = np.degrees(np.arctan2(inward[1], inward[0]))
    mask = np.zeros((h, w), np.float32)
    cv2.ellipse(mask, (int(centre[0]), int(centre[1])), (int(size * 1.9), int(size)), angle, 0, 360, 1, -1)
    mask = cv2.GaussianBlur(mask, (0, 0), size * 0.08)
    skin = np.array(rng.uniform([95, 125, 170], [135, 165, 220]), np.float32)
    photo[:] = photo * (1 - mask[..., None]) + skin * mask[..., None]


def pen(photo, corners, rng):
    h, w = photo.shape[:2]
    centre = np.mean(corners, axis=0) + rng.uniform(-0.4, 0.4, 2) * (corners[2] - corners[0])
    angle = rng.uniform(0, np.pi)
    half = 0.5 * rng.uniform(0.25, 0.35) * min(h, w) * np.array([np.cos(angle), np.sin(angle)])
    colour = tuple(float(c) for c in rng.uniform(10, 120, 3))
    cv2.line(photo, tuple(int(v) for v in centre - half), tuple(int(v) for v in centre + half), colour,
             int(0.012 * min(h, w)), cv2.LINE_AA)


def sheet_under(photo, corners, rng):
    """A second, blank sheet under the page, turned differently, its edges showing beside the page."""
    h, w = photo.shape[:2]
    centre = np.mean(corners, axis=0) + rng.uniform(-0.25, 0.25, 2) * np.array([w, h])
    turn = np.deg2rad(rng.uniform(-25, 25))
    rot = np.array([[np.cos(turn), -np.sin(turn)], [np.sin(turn), np.cos(turn)]])
    half = (corners[2] - corners[0]) / 2
    box = np.array([[-1, -1], [1, -1], [1, 1], [-1, 1]]) * np.abs(half) @ rot.T + centre
    cv2.fillConvexPoly(photo, np.int32(box), tuple(float(c) for c in rng.uniform(200, 240, 3)), cv2.LINE_AA)


def light_field(rng, size, odds):
    """Light over the frame (at an eighth of its size): fall-off, a soft or a hard shadow, glare."""
    h, w = size
    sh, sw = h // 8, w // 8
    yy, xx = np.mgrid[0:sh, 0:sw].astype(np.float32)
    gx, gy = rng.uniform(-1, 1, 2)
    light = 1 + 0.12 * (gx * (xx / sw - 0.5) + gy * (yy / sh - 0.5))
    light *= 1 - 0.18 * (((xx / sw - 0.5) ** 2 + (yy / sh - 0.5) ** 2) / 0.5)
    shadow = np.zeros((sh, sw), np.float32)
    if odds("hard_shadow"):  # the phone's or the hand's shadow in a lamp's light: sharp, deep, across the page
        p0 = np.array([rng.uniform(0, sw), 0])
        p1 = np.array([rng.uniform(0, sw), sh])
        far = 0 if rng.random() < 0.5 else sw
        cv2.fillConvexPoly(shadow, np.int32([p0, p1, [far, sh], [far, 0]]), 1)
        shadow = cv2.GaussianBlur(shadow, (0, 0), rng.uniform(0.3, 1.0))
        light *= 1 - rng.uniform(0.3, 0.5) * shadow
    else:
        side = rng.integers(4)
        cut = rng.uniform(0.12, 0.3)
        if side == 0:
            shadow[:, : int(cut * sw)] = 1
        elif side == 1:
            shadow[:, int((1 - cut) * sw):] = 1
        elif side == 2:
            shadow[int((1 - cut) * sh):, :] = 1
        else:
            cv2.fillConvexPoly(shadow, np.int32([[0, 0], [int(cut * 2 * sw), 0], [0, int(cut * 2 * sh)]]), 1)
        shadow = cv2.GaussianBlur(shadow, (0, 0), 7.5)
        light *= 1 - rng.uniform(0.15, 0.32) * shadow
    return cv2.resize(light, (w, h), interpolation=cv2.INTER_LINEAR)


def glare(photo, corners, rng):
    """A lamp's reflection on glossy paper: a bright soft spot that washes the print out."""
    h, w = photo.shape[:2]
    centre = corners[0] + (corners[2] - corners[0]) * rng.uniform(0.2, 0.8, 2)
    sh, sw = h // 8, w // 8
    spot = np.zeros((sh, sw), np.float32)
    axes = (int(rng.uniform(0.04, 0.1) * sw), int(rng.uniform(0.03, 0.07) * sh))
    cv2.ellipse(spot, (int(centre[0] / 8), int(centre[1] / 8)), axes, rng.uniform(0, 180), 0, 360, 1, -1)
    spot = cv2.resize(cv2.GaussianBlur(spot, (0, 0), axes[1] * 0.6), (w, h), interpolation=cv2.INTER_LINEAR)
    strength = rng.uniform(0.5, 0.85)
    photo[:] = photo * (1 - strength * spot[..., None]) + 255 * strength * spot[..., None]


def motion_blur(photo, rng, shake):
    length = int(rng.uniform(*shake))
    kernel = np.zeros((length, length), np.float32)
    kernel[length // 2, :] = 1
    m = cv2.getRotationMatrix2D((length / 2 - 0.5, length / 2 - 0.5), rng.uniform(0, 180), 1)
    kernel = cv2.warpAffine(kernel, m, (length, length))
    return cv2.filter2D(photo, -1, kernel / max(1e-6, kernel.sum()))


# ---- The photo ----

def photograph(render_path, out_path, seed, profile):
    prof = PROFILES[profile]
    rng = np.random.default_rng(seed)
    drawn = {name: bool(rng.random() < p) for name, p in sorted(prof["odds"].items())}

    def odds(name):
        return drawn.get(name, False)

    page = cv2.imread(str(render_path), cv2.IMREAD_COLOR).astype(np.float32)
    if odds("fold"):
        page = fold(page, rng)
    if odds("curl"):
        page = curl(page, rng)
    ph, pw = page.shape[:2]
    landscape = seed % 10 == 3
    h, w = (3000, 4000) if landscape else (4000, 3000)
    kind = prof["desks"][int(rng.integers(len(prof["desks"])))]
    photo = desk(kind, (h, w), rng)

    # Where the page lies: its height a share of the photo's, turned, its far edge shorter, one side nearer.
    lo, hi = prof["fill"]
    fill = rng.uniform(lo, hi) if not landscape else rng.uniform(max(lo, 0.8), min(0.97, hi + 0.04))
    page_h = fill * h
    page_w = page_h * pw / ph
    angle = np.deg2rad(rng.uniform(-prof["angle"], prof["angle"]))
    keystone = rng.uniform(0.0, prof["keystone"])
    side = rng.uniform(-prof["side"], prof["side"])
    centre = np.array([w / 2 + rng.uniform(-0.05, 0.05) * w, h / 2 + rng.uniform(-0.04, 0.04) * h])
    top = 1 - keystone
    turn = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    # The whole page is in the picture, as the user frames it: a turned page that would reach the
    # frame's edge is taken from a little further away; unless the page is let touch the border,
    # where up to 2 % of its height may lie outside the frame.
    margin = -0.02 * page_h if odds("border") else 0.02 * min(w, h)
    while True:
        half_w, half_h = page_w / 2, page_h / 2
        corners = np.array([[-half_w * top, -half_h * (1 - side)], [half_w * top, -half_h * (1 + side)],
                            [half_w, half_h * (1 + side)], [-half_w, half_h * (1 - side)]])
        corners = corners @ turn.T + centre
        if (corners.min(axis=0) >= margin).all() and (corners.max(axis=0) <= [w - margin, h - margin]).all():
            break
        page_w *= 0.98
        page_h *= 0.98
        margin = -0.02 * page_h if odds("border") else margin
    if odds("sheet"):
        sheet_under(photo, corners, rng)
    source = np.float32([[0, 0], [pw - 1, 0], [pw - 1, ph - 1], [0, ph - 1]])
    warp = cv2.getPerspectiveTransform(source, np.float32(corners))
    sheet = cv2.warpPerspective(page, warp, (w, h), flags=cv2.INTER_AREA, borderValue=(0, 0, 0))
    mask = cv2.warpPerspective(np.ones((ph, pw), np.float32), warp, (w, h), flags=cv2.INTER_LINEAR)
    # Paper is not white under room light.
    paper_tint = np.array([rng.uniform(0.9, 0.97), rng.uniform(0.93, 0.99), rng.uniform(0.95, 1.0)], np.float32)
    photo = photo * (1 - mask[..., None]) + sheet * paper_tint * mask[..., None]
    del sheet, mask
    if odds("pen"):
        pen(photo, corners, rng)
    if odds("thumb"):
        thumb(photo, corners, rng)

    photo *= light_field(rng, (h, w), odds)[..., None]
    if odds("warm"):  # a warm lamp
        photo *= np.array([rng.uniform(0.72, 0.85), rng.uniform(0.9, 0.97), 1.0], np.float32)
    if odds("glare"):
        glare(photo, corners, rng)

    # Focus, shake, sensor noise (stronger in low light, where the phone amplifies a dim picture), the
    # phone's sensor size and its JPEG.
    photo = cv2.GaussianBlur(photo, (0, 0), rng.uniform(*prof["focus"]))
    if odds("motion"):
        photo = motion_blur(photo, rng, prof["shake"])
    gain = rng.uniform(0.35, 0.6) if odds("low_light") else 1.0
    photo *= gain
    photo += rng.normal(0, rng.uniform(*prof["noise"]), photo.shape).astype(np.float32)
    photo /= gain ** 0.8
    photo = np.clip(photo, 0, 255).astype(np.uint8)
    if odds("small_sensor"):
        scale = rng.uniform(0.6, 0.85)
        photo = cv2.resize(photo, (int(w * scale), int(h * scale)), interpolation=cv2.INTER_AREA)
        corners = corners * scale
        h, w = photo.shape[:2]
    quality = int(rng.integers(prof["jpeg"][0], prof["jpeg"][1] + 1))
    cv2.imwrite(str(out_path), photo, [cv2.IMWRITE_JPEG_QUALITY, quality])
    with open(str(out_path)[:-4] + ".json", "w") as f:
        json.dump({"corners": np.round(corners, 1).tolist(), "size": [w, h], "desk": kind, "jpeg": quality,
                   "hardships": sorted(name for name, on in drawn.items() if on)}, f)
    return corners
