"""A phone photo of a printed page: the 300 dpi render lies on a desk and is taken by hand, about
3000 x 4000 pixels, turned, seen a little from the side, under uneven light with a soft shadow, a
little out of focus, with sensor noise, written as a phone writes its JPEG. The page's corners in
the photo go into a JSON file beside it (top-left, top-right, bottom-right, bottom-left)."""
import json

import cv2
import numpy as np

JPEG_QUALITY = (84, 92)


def desk(size, rng):
    """A desk surface clearly darker than paper: wood grain, stone or cloth."""
    h, w = size
    kind = rng.integers(3)
    base = np.array([[70, 95, 130], [105, 110, 112], [60, 70, 55]][kind], np.float32)  # BGR
    noise = rng.normal(0, 1, (h // 8, w // 8)).astype(np.float32)
    if kind == 0:  # grain along x
        noise = cv2.GaussianBlur(noise, (0, 0), sigmaX=12, sigmaY=1.2)
    else:
        noise = cv2.GaussianBlur(noise, (0, 0), 2.5)
    noise = cv2.resize(noise, (w, h), interpolation=cv2.INTER_LINEAR)
    noise /= max(1e-6, float(np.abs(noise).max()))
    img = base[None, None, :] * (1 + 0.18 * noise[..., None])
    return img


def photograph(render_path, out_path, seed):
    rng = np.random.default_rng(seed)
    page = cv2.imread(str(render_path), cv2.IMREAD_COLOR).astype(np.float32)
    ph, pw = page.shape[:2]
    landscape = seed % 10 == 3
    h, w = (3000, 4000) if landscape else (4000, 3000)
    photo = desk((h, w), rng)

    # Where the page lies: its height a share of the photo's, turned, its far edge shorter.
    fill = rng.uniform(0.74, 0.88) if not landscape else rng.uniform(0.86, 0.94)
    page_h = fill * h
    page_w = page_h * pw / ph
    angle = np.deg2rad(rng.uniform(-7, 7))
    keystone = rng.uniform(0.0, 0.07)
    centre = np.array([w / 2 + rng.uniform(-0.05, 0.05) * w, h / 2 + rng.uniform(-0.04, 0.04) * h])
    top = 1 - keystone
    turn = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    # The whole page is in the picture, as the user frames it: a turned page that would reach the
    # frame's edge is taken from a little further away.
    margin = 0.02 * min(w, h)
    while True:
        half_w, half_h = page_w / 2, page_h / 2
        corners = np.array([[-half_w * top, -half_h], [half_w * top, -half_h], [half_w, half_h], [-half_w, half_h]])
        corners = corners @ turn.T + centre
        if (corners.min(axis=0) >= margin).all() and (corners.max(axis=0) <= [w - margin, h - margin]).all():
            break
        page_w *= 0.98
        page_h *= 0.98
    source = np.float32([[0, 0], [pw - 1, 0], [pw - 1, ph - 1], [0, ph - 1]])
    warp = cv2.getPerspectiveTransform(source, np.float32(corners))
    sheet = cv2.warpPerspective(page, warp, (w, h), flags=cv2.INTER_AREA, borderValue=(0, 0, 0))
    mask = cv2.warpPerspective(np.ones((ph, pw), np.float32), warp, (w, h), flags=cv2.INTER_LINEAR)
    # Paper is not white under room light.
    paper_tint = np.array([rng.uniform(0.9, 0.97), rng.uniform(0.93, 0.99), rng.uniform(0.95, 1.0)], np.float32)
    photo = photo * (1 - mask[..., None]) + sheet * paper_tint * mask[..., None]

    # Light falls off across the frame; a soft shadow (hand or phone) lies over one side. Both are
    # smooth, so they are worked out on a frame an eighth the size and enlarged.
    sh, sw = h // 8, w // 8
    yy, xx = np.mgrid[0:sh, 0:sw].astype(np.float32)
    gx, gy = rng.uniform(-1, 1, 2)
    light = 1 + 0.12 * (gx * (xx / sw - 0.5) + gy * (yy / sh - 0.5))
    light *= 1 - 0.18 * (((xx / sw - 0.5) ** 2 + (yy / sh - 0.5) ** 2) / 0.5)
    shadow = np.zeros((sh, sw), np.float32)
    side = rng.integers(4)
    cut = rng.uniform(0.12, 0.3)
    if side == 0:
        shadow[:, : int(cut * sw)] = 1
    elif side == 1:
        shadow[:, int((1 - cut) * sw):] = 1
    elif side == 2:
        shadow[int((1 - cut) * sh):, :] = 1
    else:
        pts = np.int32([[0, 0], [int(cut * 2 * sw), 0], [0, int(cut * 2 * sh)]])
        cv2.fillConvexPoly(shadow, pts, 1)
    shadow = cv2.GaussianBlur(shadow, (0, 0), 7.5)
    light *= 1 - rng.uniform(0.15, 0.32) * shadow
    light = cv2.resize(light, (w, h), interpolation=cv2.INTER_LINEAR)
    photo *= light[..., None]

    # Focus, sensor noise and the phone's JPEG.
    photo = cv2.GaussianBlur(photo, (0, 0), rng.uniform(0.6, 1.5))
    photo += rng.normal(0, rng.uniform(2.0, 4.5), photo.shape).astype(np.float32)
    photo = np.clip(photo, 0, 255).astype(np.uint8)
    quality = int(rng.integers(JPEG_QUALITY[0], JPEG_QUALITY[1] + 1))
    cv2.imwrite(str(out_path), photo, [cv2.IMWRITE_JPEG_QUALITY, quality])
    with open(str(out_path)[:-4] + ".json", "w") as f:
        json.dump({"corners": np.round(corners, 1).tolist(), "size": [w, h]}, f)
    return corners
