#!/usr/bin/python3
"""Draws the sample page photos of the example program: a printed page lying on a desk, seen a
little from the side, with uneven light. Writes examples/photos/page-<n>.jpg; the same seed gives
the same photos. Needs Debian's python3-opencv."""
import pathlib
import sys

import cv2
import numpy as np

PHOTO_SIZE = (960, 720)  # width, height
PAGE_SIZE = (595, 842)   # A4 in points
PAGES = [
    ("Invoice 2026-0142", (0.18, 0.10), 4, (96, 120, 150)),
    ("Delivery note 7781", (0.14, 0.10), -3, (60, 110, 150)),
    ("Letter of 12 March", (0.16, 0.12), 2, (140, 150, 120)),
]


def draw_page(title, rng):
    width, height = PAGE_SIZE
    page = np.full((height, width, 3), 246, np.uint8)
    cv2.putText(page, title, (50, 90), cv2.FONT_HERSHEY_DUPLEX, 1.1, (20, 20, 20), 2, cv2.LINE_AA)
    y = 160
    while y < height - 80:
        words = rng.integers(4, 9)
        x = 50
        for _ in range(words):
            word_width = int(rng.integers(30, 80))
            if x + word_width > width - 50:
                break
            cv2.rectangle(page, (x, y - 10), (x + word_width, y), (60, 60, 60), -1)
            x += word_width + 12
        y += int(rng.integers(24, 34))
    cv2.rectangle(page, (width - 200, height - 150), (width - 50, height - 110), (40, 40, 160), -1)
    return page


def draw_desk(colour, rng):
    width, height = PHOTO_SIZE
    desk = np.zeros((height, width, 3), np.float32)
    desk[:] = colour
    # Soft blotches of a worn desk top, then a little sensor noise.
    blotches = cv2.GaussianBlur(rng.normal(0, 40, (height // 8, width // 8)).astype(np.float32), (0, 0), 3)
    desk += cv2.resize(blotches, (width, height))[..., None]
    desk += rng.normal(0, 3, desk.shape).astype(np.float32)
    return desk


def photograph(page, margins, tilt_degrees, desk_colour, rng):
    width, height = PHOTO_SIZE
    mx, my = margins
    # The page fills the middle of the frame, turned and seen a little from below.
    centre = np.array([width / 2, height / 2])
    half_h = height * (1 - 2 * my) / 2
    half_w = half_h * PAGE_SIZE[0] / PAGE_SIZE[1]
    corners = np.array([[-half_w * 0.92, -half_h], [half_w * 0.92, -half_h], [half_w, half_h], [-half_w, half_h]])
    angle = np.deg2rad(tilt_degrees)
    turn = np.array([[np.cos(angle), -np.sin(angle)], [np.sin(angle), np.cos(angle)]])
    corners = corners @ turn.T + centre
    source = np.float32([[0, 0], [PAGE_SIZE[0], 0], [PAGE_SIZE[0], PAGE_SIZE[1]], [0, PAGE_SIZE[1]]])
    warp = cv2.getPerspectiveTransform(source, np.float32(corners))
    photo = draw_desk(desk_colour, rng)
    warped = cv2.warpPerspective(page, warp, (width, height)).astype(np.float32)
    mask = cv2.warpPerspective(np.ones(page.shape[:2], np.float32), warp, (width, height))[..., None]
    photo = photo * (1 - mask) + warped * mask
    # Light falls from the top left.
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float32)
    light = 1.05 - 0.25 * (xx / width + yy / height) / 2
    photo *= light[..., None]
    photo = cv2.GaussianBlur(photo, (3, 3), 0)
    return np.clip(photo, 0, 255).astype(np.uint8)


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "examples" / "photos"
    out.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(2026)
    for number, (title, margins, tilt, desk) in enumerate(PAGES, start=1):
        photo = photograph(draw_page(title, rng), margins, tilt, desk, rng)
        path = out / f"page-{number}.jpg"
        cv2.imwrite(str(path), photo, [cv2.IMWRITE_JPEG_QUALITY, 80])
        print(path)


if __name__ == "__main__":
    main()
