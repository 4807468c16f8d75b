"""Accuracy benchmark of page-corner detection on a held-out synthetic set.

  heldout   writes the held-out set: JPEG frames (pages and backgrounds never used in training, another
            seed) and truth.jsonl with the true corners; a third of it is the hard subset (white page
            on a light surface, busy background, strong shadow).
  evaluate  scores detectors on such a set with the SmartDoc 2015 measure: the Jaccard index of the
            found and the true quadrilateral after undoing the true page's perspective, averaged over
            all frames, a frame without a result scoring 0. Always scored: the classical OpenCV
            baseline; with --model, the model with a simple corner search (a stand-in for the
            library's detector); with --detections, corners printed by tools/detect-corners.
"""
import argparse
import json
import math
import os
import subprocess
import sys

import cv2
import numpy as np

import synth

HARD_KINDS = ("white-on-light", "busy", "strong-shadow")


# ---------------------------------------------------------------------------------------------
# Metric

def polygon_area(poly):
    x, y = poly[:, 0], poly[:, 1]
    return 0.5 * abs(float(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1))))


def clip_polygon(poly, xmax, ymax):
    """Sutherland-Hodgman clipping of a polygon to the rectangle [0, xmax] x [0, ymax]."""
    def clip(points, inside, cross):
        out = []
        for i in range(len(points)):
            cur, prev = points[i], points[i - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
        return out

    def at_x(x):
        return lambda p, q: np.array([x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0])])

    def at_y(y):
        return lambda p, q: np.array([p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y])

    pts = list(poly)
    for inside, cross in ((lambda p: p[0] >= 0, at_x(0)), (lambda p: p[0] <= xmax, at_x(xmax)),
                          (lambda p: p[1] >= 0, at_y(0)), (lambda p: p[1] <= ymax, at_y(ymax))):
        pts = clip(pts, inside, cross)
        if not pts:
            return np.zeros((0, 2))
    return np.array(pts)


def order_corners(quad):
    """Corners in a simple cyclic order (by angle around their centroid)."""
    quad = np.asarray(quad, np.float64)
    c = quad.mean(0)
    return quad[np.argsort(np.arctan2(quad[:, 1] - c[1], quad[:, 0] - c[0]))]


def jaccard(found, truth, page_size):
    """SmartDoc measure of one frame: both quadrilaterals warped by the homography that maps the true
    corners (tl, tr, br, bl) onto the page's own rectangle, then intersection over union."""
    if found is None:
        return 0.0
    w, h = page_size
    rect = np.array([[0, 0], [w, 0], [w, h], [0, h]], np.float64)
    H = cv2.getPerspectiveTransform(np.asarray(truth, np.float32), rect.astype(np.float32))
    pts = np.hstack([order_corners(found), np.ones((4, 1))]) @ H.T
    if np.any(pts[:, 2] <= 1e-9):  # a corner behind the camera plane of the true page
        return 0.0
    warped = pts[:, :2] / pts[:, 2:3]
    inter = polygon_area(clip_polygon(warped, w, h)) if len(warped) else 0.0
    union = w * h + polygon_area(warped) - inter
    return float(inter / union) if union > 0 else 0.0


# ---------------------------------------------------------------------------------------------
# Held-out set

def heldout_frame(rng, index, scan=False):
    hard = index % 3 == 0
    kind = HARD_KINDS[(index // 3) % 3] if hard else "normal"
    backgrounds = [b for b in synth.HELDOUT_BACKGROUNDS if b not in synth.HARD_BACKGROUNDS]
    if kind == "white-on-light":
        backgrounds = ["light"]
    elif kind == "busy":
        backgrounds = list(synth.BUSY_HELDOUT_BACKGROUNDS)
    frame, quad, info = synth.compose(rng, synth.HELDOUT_PAGES, backgrounds, outside_share=0.0,
                                      strong_shadow=(kind == "strong-shadow"), scan_share=1.0 if scan else 0.0)
    info["subset"] = kind
    return frame, quad, info


# Reportable frames whose page keeps this margin (degrees; area 5 % per degree) clear of the limits.
CLEAR_MARGIN = 1.0


def scan_frame(seed, index):
    """A frame as the scanner sees it: the page posed as the library's detector accepts it
    (synth.scan_quad: turned by at most 4 degrees, a symmetric keystone, anywhere the detector can
    report it, every corner at least 3 map pixels from the frame's border)."""
    return heldout_frame(np.random.default_rng(seed * 1000003 + index), index, scan=True)


def write_heldout(out, count, seed, poses):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "truth.jsonl"), "w") as truth:
        for i in range(count):
            if poses == "scan":
                frame, quad, info = scan_frame(seed, i)
            else:
                frame, quad, info = heldout_frame(np.random.default_rng(seed * 1000003 + i), i)
            name = f"frame_{i:04d}.jpg"
            cv2.imwrite(os.path.join(out, name), cv2.cvtColor(frame, cv2.COLOR_RGB2BGR), [cv2.IMWRITE_JPEG_QUALITY, 95])
            info.update(file=name, corners=quad.round(2).tolist(), hard=info["subset"] != "normal")
            truth.write(json.dumps(info) + "\n")


# ---------------------------------------------------------------------------------------------
# Detectors

def classical_baseline(bgr):
    """Grey, blur, Canny, contours; the largest convex four-point polygon, in the image's pixels."""
    scale = 500.0 / max(bgr.shape[:2])
    small = cv2.resize(bgr, None, fx=scale, fy=scale, interpolation=cv2.INTER_AREA)
    grey = cv2.GaussianBlur(cv2.cvtColor(small, cv2.COLOR_BGR2GRAY), (5, 5), 0)
    edges = cv2.dilate(cv2.Canny(grey, 75, 200), np.ones((3, 3), np.uint8))
    contours, _ = cv2.findContours(edges, cv2.RETR_LIST, cv2.CHAIN_APPROX_SIMPLE)
    best, best_area = None, 0.0
    for c in contours:
        hull = cv2.convexHull(c)
        poly = cv2.approxPolyDP(hull, 0.02 * cv2.arcLength(hull, True), True)
        if len(poly) == 4 and cv2.isContourConvex(poly):
            area = cv2.contourArea(poly)
            if area > best_area:
                best, best_area = poly.reshape(4, 2), area
    if best is None or best_area < 0.02 * small.shape[0] * small.shape[1]:
        return None
    return (best + 0.5) / scale - 0.5


class ModelStandIn:
    """The model followed by a simple corner search (not the library's Hough search): the largest
    region blob is reduced to four corners, each side is refitted to the edge map nearby."""

    def __init__(self, path):
        cv2.setNumThreads(1)
        self.net = cv2.dnn.readNetFromONNX(path)

    def maps(self, bgr):
        rgb = cv2.cvtColor(synth.squeeze(bgr), cv2.COLOR_BGR2RGB).astype(np.float32) / 255.0
        self.net.setInput(rgb[None])
        edge, region = self.net.forward(["edge_map", "region_map"])
        return edge.reshape(256, 256), region.reshape(256, 256)

    def __call__(self, bgr):
        edge, region = self.maps(bgr)
        quad = corners_from_maps(edge, region)
        if quad is None:
            return None
        h, w = bgr.shape[:2]
        return (quad + 0.5) * np.array([w / 256.0, h / 256.0]) - 0.5


def four_corners(contour):
    hull = cv2.convexHull(contour)
    peri = cv2.arcLength(hull, True)
    lo, hi = 0.0, 0.2
    for _ in range(30):
        eps = (lo + hi) / 2
        poly = cv2.approxPolyDP(hull, eps * peri, True)
        if len(poly) > 4:
            lo = eps
        elif len(poly) < 4:
            hi = eps
        else:
            return poly.reshape(4, 2).astype(np.float64)
    return None


def corners_from_maps(edge, region):
    mask = (region > 0.5).astype(np.uint8)
    contours, _ = cv2.findContours(mask, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
    if not contours:
        return None
    blob = max(contours, key=cv2.contourArea)
    if cv2.contourArea(blob) < 0.02 * 256 * 256:
        return None
    quad = four_corners(blob)
    if quad is None:
        return None
    quad = order_corners(quad)
    ys, xs = np.nonzero(edge > 0.3)
    weights = edge[ys, xs]
    pts = np.stack([xs, ys], 1).astype(np.float64)
    lines = []
    for i in range(4):
        a, b = quad[i], quad[(i + 1) % 4]
        d = b - a
        length = np.linalg.norm(d)
        n = np.array([-d[1], d[0]]) / length
        t = (pts - a) @ d / length ** 2
        near = (np.abs((pts - a) @ n) < 5) & (t > 0.1) & (t < 0.9)
        if near.sum() >= 10:
            # Weighted total least squares through the edge pixels near this side.
            p, wgt = pts[near], weights[near]
            c = (p * wgt[:, None]).sum(0) / wgt.sum()
            cov = ((p - c) * wgt[:, None]).T @ (p - c)
            direction = np.linalg.eigh(cov)[1][:, 1]
            lines.append((c, direction))
        else:
            lines.append((a, d / length))
    refined = []
    for i in range(4):
        (p1, d1), (p2, d2) = lines[i - 1], lines[i]
        m = np.array([d1, -d2]).T
        if abs(np.linalg.det(m)) < 1e-6:
            refined.append(quad[i])
            continue
        s = np.linalg.solve(m, p2 - p1)
        refined.append(p1 + s[0] * d1)
    refined = np.array(refined)
    # A refit that runs away (for example to a text line) falls back to the blob's corner.
    far = np.linalg.norm(refined - quad, axis=1) > 12
    refined[far] = quad[far]
    return refined


# ---------------------------------------------------------------------------------------------
# Failure analysis

MODEL_SIZE = synth.MODEL_SIZE
# A frame scoring below this is a failure; found corners within SAME_PAGE map pixels of the true ones
# are the true page found imprecisely, farther ones another quadrilateral.
FAILURE_SCORE = 0.9
SAME_PAGE = 8.0
CORNER_TOLERANCE = 2.0
# A true edge is missed when under this share of its length has a model response of EDGE_RESPONSE
# within two map pixels.
EDGE_COVERAGE = 0.5
EDGE_RESPONSE = 0.3

CAUSES = {
    "a": "page within 1 degree / 5 % area / 2 px of a geometry limit",
    "b": "edge map misses a true edge",
    "c": "a wrong quadrilateral wins",
    "d": "page found, corners off by more than 2 map pixels",
    "e": "other",
}


def to_map(corners, image_size):
    """Frame pixels to the 256 x 256 model map, pixel centres aligned as in cv2.resize."""
    return (np.asarray(corners, float) + 0.5) * (MODEL_SIZE / np.asarray(image_size, float)) - 0.5


def edge_coverage(edge_map, corners_map):
    """For each side of the true page (tl-tr, tr-br, br-bl, bl-tl), the share of its inner 80 % that has
    a model response of at least EDGE_RESPONSE within two map pixels, and the mean of that response."""
    near = cv2.dilate(edge_map.astype(np.float32), np.ones((5, 5), np.uint8))
    shares, means = [], []
    for i in range(4):
        a, b = corners_map[i], corners_map[(i + 1) % 4]
        n = max(int(np.linalg.norm(b - a)), 2)
        t = np.linspace(0.1, 0.9, n)[:, None]
        pts = np.clip(np.round(a + t * (b - a)).astype(int), 0, MODEL_SIZE - 1)
        values = near[pts[:, 1], pts[:, 0]]
        shares.append(float((values >= EDGE_RESPONSE).mean()))
        means.append(float(values.mean()))
    return shares, means


# A corner this close to its quadrant's border (work frame pixels) is at the quadrant limit: a line
# found a pixel off moves it into the next quadrant.
QUADRANT_MARGIN = 2.0


def work_corners(corners, image_size):
    w, h = image_size
    work = (416, 312) if w > h else (312, 416)
    return np.asarray(corners, float) * np.array([work[0] / w, work[1] / h]), work


def quadrant_slack(corners, image_size):
    """How far (work frame pixels) the corners (tl, tr, br, bl) lie inside their own quadrants around
    the work frame's centre; negative when one lies outside."""
    p, work = work_corners(corners, image_size)
    centre = np.array(work, float) / 2
    side = np.array([[-1, -1], [1, -1], [1, 1], [-1, 1]])
    return float(((p - centre) * side).min())


def limit_slack(corners, image_size):
    """Slack of the angle, parallel and area tests of synth.within_detector_limits, in degrees (area in
    steps of 5 %), tightest first."""
    p, _ = work_corners(corners, image_size)
    vertical, horizontal = np.array([0.0, 1.0]), np.array([1.0, 0.0])
    a_top, a_bottom = synth._edge_angle(vertical, p[0], p[1]), synth._edge_angle(vertical, p[3], p[2])
    a_left, a_right = synth._edge_angle(horizontal, p[0], p[3]), synth._edge_angle(horizontal, p[1], p[2])
    area = cv2.contourArea(p.astype(np.float32)) / (0.15 * 312 * 416)
    slack = {"horizontal edges parallel": 5 - abs(a_top - a_bottom),
             "vertical edges parallel": 5 - abs(a_left - a_right),
             "horizontal edge angle": min(a_top, a_bottom) - 85,
             "vertical edge angle": min(a_left, a_right) - 80,
             "area": (area - 1) / 0.05}
    return sorted(slack.items(), key=lambda kv: kv[1])


def classify_failure(found_map, truth_map, coverage, clear):
    """Cause of one failed frame: found_map and truth_map are the corners (tl, tr, br, bl) in map pixels
    (found_map None without a result), coverage the share of each true side the edge map covers,
    clear whether the page keeps the margin from the geometry's limits."""
    if found_map is not None:
        error = np.linalg.norm(order_corners(found_map) - order_corners(truth_map), axis=1).max()
        if error <= SAME_PAGE:
            return "d" if error > CORNER_TOLERANCE else "e"
    if min(coverage) < EDGE_COVERAGE:
        return "b"
    if not clear:
        return "a"
    return "c" if found_map is not None else "e"


def analyse(args):
    """Classifies every reportable frame of a set that scores below FAILURE_SCORE by its cause."""
    with open(os.path.join(args.set, "truth.jsonl")) as f:
        truth = [json.loads(line) for line in f]
    if args.detections:
        found = load_detections(args.detections)
    else:
        found = run_detect_corners(args.detect_corners, [os.path.join(args.set, r["file"]) for r in truth], args.model)
    model = ModelStandIn(args.model or os.path.join(os.path.dirname(__file__), "../../resources/model.onnx"))
    rows, scores, hard = [], [], []
    for rec in truth:
        bgr = cv2.imread(os.path.join(args.set, rec["file"]))
        size = bgr.shape[1::-1]
        if not synth.reportable(rec["corners"], size):
            continue
        quad = found.get(rec["file"])
        score = jaccard(quad, rec["corners"], rec["page_size"])
        scores.append(score)
        hard.append(rec["hard"])
        if score >= FAILURE_SCORE:
            continue
        truth_map = to_map(rec["corners"], size)
        found_map = None if quad is None else to_map(quad, size)
        coverage, response = edge_coverage(model.maps(bgr)[0], truth_map)
        clear = (synth.reportable(rec["corners"], size, CLEAR_MARGIN)
                 and quadrant_slack(rec["corners"], size) >= QUADRANT_MARGIN)
        cause = classify_failure(found_map, truth_map, coverage, clear)
        tight = limit_slack(rec["corners"], size)[0]
        if quadrant_slack(rec["corners"], size) < QUADRANT_MARGIN:
            tight = ("quadrant", quadrant_slack(rec["corners"], size))
        error = (round(float(np.linalg.norm(order_corners(found_map) - order_corners(truth_map), axis=1).max()), 1)
                 if found_map is not None else None)
        rows.append(dict(file=rec["file"], score=round(score, 4), cause=cause, background=rec["background"],
                         subset=rec["subset"], found=quad is not None, corner_error=error,
                         min_coverage=round(min(coverage), 2), min_response=round(min(response), 2),
                         tightest_limit=f"{tight[0]} {tight[1]:+.1f}"))
    scores, hard = np.array(scores), np.array(hard, bool)
    total, total_hard = len(scores), max(int(hard.sum()), 1)
    print(f"{total} reportable frames, mean Jaccard {scores.mean():.4f} (hard {scores[hard].mean():.4f}), "
          f"{len(rows)} below {FAILURE_SCORE}")
    print("gap: the share of the mean Jaccard index each cause costs, over all frames and over the hard ones")
    print(f"{'cause':64s} {'frames':>6s} {'gap':>7s} {'hard':>5s} {'gap':>7s}")
    for key, text in CAUSES.items():
        mine = [r for r in rows if r["cause"] == key]
        mine_hard = [r for r in mine if r["subset"] != "normal"]
        print(f"({key}) {text:60s} {len(mine):6d} {sum(1 - r['score'] for r in mine) / total:7.4f} "
              f"{len(mine_hard):5d} {sum(1 - r['score'] for r in mine_hard) / total_hard:7.4f}")
    above = scores >= FAILURE_SCORE
    print(f"{'frames at or above ' + str(FAILURE_SCORE):64s} {int(above.sum()):6d} {(1 - scores[above]).sum() / total:7.4f} "
          f"{int((above & hard).sum()):5d} {(1 - scores[above & hard]).sum() / total_hard:7.4f}")
    for r in rows:
        print(json.dumps(r))


# ---------------------------------------------------------------------------------------------

def parse_detections(lines):
    found = {}
    for line in lines:
        if not line.strip():
            continue
        rec = json.loads(line)
        corners = rec.get("corners")
        found[os.path.basename(rec["file"])] = np.array(corners, np.float64) if corners else None
    return found


def load_detections(path):
    with open(path) as f:
        return parse_detections(f)


def run_detect_corners(binary, files, model=None, still_photo=False):
    """Runs tools/detect-corners on the files (its own exit status 1 for an unreadable file is kept in
    its output) and returns its detections."""
    args = [binary] + (["--model", model] if model else []) + (["--still-photo"] if still_photo else [])
    done = subprocess.run(args + files, stdout=subprocess.PIPE, text=True)
    if done.returncode not in (0, 1):
        raise SystemExit(f"{binary} failed with exit status {done.returncode}")
    return parse_detections(done.stdout.splitlines())


def evaluate(args):
    with open(os.path.join(args.set, "truth.jsonl")) as f:
        truth = [json.loads(line) for line in f]
    detectors = {"classical baseline": classical_baseline}
    if args.model:
        detectors["model + stand-in search"] = ModelStandIn(args.model)
    if args.detections:
        found = load_detections(args.detections)
        detectors["library detector"] = lambda _img, name: found.get(name)
    if args.detect_corners:
        files = [os.path.join(args.set, r["file"]) for r in truth]
        ran = run_detect_corners(args.detect_corners, files, args.model, args.still_photo)
        label = "detect-corners, still photo" if args.still_photo else "detect-corners"
        detectors[label] = lambda _img, name: ran.get(name)
    scores = {name: [] for name in detectors}
    for rec in truth:
        bgr = cv2.imread(os.path.join(args.set, rec["file"]))
        for name, detect in detectors.items():
            quad = detect(bgr) if name in ("classical baseline", "model + stand-in search") else detect(bgr, rec["file"])
            scores[name].append(jaccard(quad, rec["corners"], rec["page_size"]))
    hard = np.array([r["hard"] for r in truth])
    subsets = {"all": np.ones(len(truth), bool), "hard": hard}
    for kind in ("normal",) + HARD_KINDS:
        subsets[kind] = np.array([r["subset"] == kind for r in truth])
    sizes = [cv2.imread(os.path.join(args.set, r["file"])).shape[1::-1] for r in truth]
    limits = np.array([synth.reportable(r["corners"], size) for r, size in zip(truth, sizes)])
    subsets["reportable"] = limits
    subsets["hard reportable"] = limits & hard
    clear = np.array([synth.reportable(r["corners"], size, CLEAR_MARGIN) for r, size in zip(truth, sizes)])
    subsets["clear"] = clear
    subsets["hard clear"] = clear & hard
    print(f"{'detector':26s} " + " ".join(f"{k:>15s}" for k in subsets))
    print(f"{'(frames)':26s} " + " ".join(f"{int(m.sum()):>15d}" for m in subsets.values()))
    for name, s in scores.items():
        s = np.array(s)
        print(f"{name:26s} " + " ".join(f"{s[m].mean() if m.any() else float('nan'):>15.4f}"
                                        for m in subsets.values()))
    return scores


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    h = sub.add_parser("heldout")
    h.add_argument("--out", required=True)
    h.add_argument("--count", type=int, default=300)
    h.add_argument("--seed", type=int, default=20261216)
    h.add_argument("--poses", choices=("all", "scan"), default="all",
                   help="all: pages turned and tilted as in training; scan: only pages the library's "
                        "detector can report (near upright, around the work frame's centre, clear of the "
                        "frame's border, as when scanning)")
    e = sub.add_parser("evaluate")
    e.add_argument("--set", required=True)
    e.add_argument("--model")
    e.add_argument("--detections", help="JSON lines of tools/detect-corners")
    e.add_argument("--detect-corners", help="the detect-corners binary: run it on the set (with --model when "
                                            "given) and score its corners")
    e.add_argument("--still-photo", action="store_true", help="pass --still-photo to detect-corners")
    a = sub.add_parser("analyse", help="classify the causes of the reportable frames scoring below "
                                         f"{FAILURE_SCORE} (the edge detector alone)")
    a.add_argument("--set", required=True)
    a.add_argument("--model", help="model file (default: the committed one)")
    source = a.add_mutually_exclusive_group(required=True)
    source.add_argument("--detections", help="JSON lines of tools/detect-corners")
    source.add_argument("--detect-corners", help="the detect-corners binary: run it on the set")
    args = parser.parse_args()
    if args.command == "heldout":
        write_heldout(args.out, args.count, args.seed, args.poses)
    elif args.command == "analyse":
        analyse(args)
    else:
        evaluate(args)


if __name__ == "__main__":
    sys.exit(main())
