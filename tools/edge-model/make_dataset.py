"""Writes a training set of synthetic pairs as three uint8 .npy arrays (images RGB, edges, regions).

Sample i is drawn from seed (seed * 1000003 + i), so the set is the same for any worker count.
"""
import argparse
import multiprocessing
import os

import numpy as np

import synth


BACKGROUND_SETS = {"basic": synth.TRAIN_BACKGROUNDS, "more": synth.MORE_TRAIN_BACKGROUNDS,
                   "wide": synth.WIDE_TRAIN_BACKGROUNDS, "lines": synth.LINE_TRAIN_BACKGROUNDS,
                   "scan": synth.LINE_TRAIN_BACKGROUNDS, "photo": synth.PHOTO_TRAIN_BACKGROUNDS}
# Share of the pages of a "lines" set posed as the detector accepts them, and of its frames drawn
# on one of the hard negatives.
LINES_SCAN_SHARE = 0.6
LINES_NEGATIVE_SHARE = 0.5


def sample(args):
    seed, i, kinds = args
    if kinds == "basic":
        return i, synth.training_sample(seed * 1000003 + i)
    if kinds == "lines":
        # The background list is chosen from a generator of its own, so the sample's own stream stays
        # that of one seed.
        pick = np.random.default_rng((seed, i, 1)).random() < LINES_NEGATIVE_SHARE
        backgrounds = synth.LINE_NEGATIVE_BACKGROUNDS if pick else synth.WIDE_TRAIN_BACKGROUNDS
        return i, synth.training_sample(seed * 1000003 + i, synth.MORE_TRAIN_PAGES, backgrounds, LINES_SCAN_SHARE)
    if kinds == "photo":
        return i, synth.photo_sample(seed * 1000003 + i)
    if kinds == "scan":
        return i, synth.training_sample(seed * 1000003 + i, synth.MORE_TRAIN_PAGES, BACKGROUND_SETS[kinds], 1.0)
    return i, synth.training_sample(seed * 1000003 + i, synth.MORE_TRAIN_PAGES, BACKGROUND_SETS[kinds])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="folder for images.npy, edges.npy, regions.npy")
    parser.add_argument("--count", type=int, default=8000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--kinds", choices=sorted(BACKGROUND_SETS), default="basic",
                        help="basic: the first page kinds and backgrounds; more: also brochures, cutting mats "
                             "and printed matter under the page; wide: also bricks, speckled stone, table "
                             "edges and light woven surfaces; lines: also stripes, checks, tile floors, planks, "
                             "bookshelves and keyboards, most pages posed as the detector accepts them; scan: "
                             "the backgrounds of lines, every page posed as the detector accepts them; photo: hand-held "
                             "still photos of letters under coloured letterhead bands, also on newsprint, with "
                             "hard shadows, a second sheet under the page, fingers over an edge, folds and pages "
                             "past the frame's border")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    size = synth.MODEL_SIZE
    images = np.lib.format.open_memmap(os.path.join(args.out, "images.npy"), "w+", np.uint8, (args.count, size, size, 3))
    edges = np.lib.format.open_memmap(os.path.join(args.out, "edges.npy"), "w+", np.uint8, (args.count, size, size))
    regions = np.lib.format.open_memmap(os.path.join(args.out, "regions.npy"), "w+", np.uint8, (args.count, size, size))
    with multiprocessing.Pool(args.workers) as pool:
        for done, (i, (img, edge, region)) in enumerate(
                pool.imap_unordered(sample, ((args.seed, i, args.kinds) for i in range(args.count)), chunksize=16)):
            images[i], edges[i], regions[i] = img, edge, region
            if done % 500 == 0:
                print(f"{done}/{args.count}", flush=True)
    for a in (images, edges, regions):
        a.flush()
    print("done", flush=True)


if __name__ == "__main__":
    main()
