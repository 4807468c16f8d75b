"""Checks of the target drawing and of the benchmark measure (run: /usr/bin/python3 -m unittest)."""
import unittest

import numpy as np

import benchmark
import synth


class JaccardTest(unittest.TestCase):
    truth = [[100, 50], [300, 60], [310, 400], [90, 390]]
    page = (210, 297)

    def test_cases(self):
        t = np.array(self.truth, float)
        cases = [
            ("exact", t, 1.0),
            ("corners in another order", t[[2, 0, 3, 1]], 1.0),
            ("no result", None, 0.0),
            ("disjoint", t + 1000, 0.0),
        ]
        for name, found, want in cases:
            with self.subTest(name):
                self.assertAlmostEqual(benchmark.jaccard(found, self.truth, self.page), want, places=6)

    def test_is_measured_in_the_page_plane(self):
        # An untilted page: half of the page found scores 0.5, a found quad twice the page's size too.
        truth = [[0, 0], [200, 0], [200, 100], [0, 100]]
        half = [[0, 0], [100, 0], [100, 100], [0, 100]]
        double = [[0, 0], [400, 0], [400, 100], [0, 100]]
        self.assertAlmostEqual(benchmark.jaccard(half, truth, (20, 10)), 0.5, places=6)
        self.assertAlmostEqual(benchmark.jaccard(double, truth, (20, 10)), 0.5, places=6)


class TargetTest(unittest.TestCase):
    def test_page_inside_frame_gives_closed_outline_and_filled_region(self):
        quad = np.array([[100, 100], [500, 100], [500, 700], [100, 700]], float)
        edge, region = synth.targets(quad, 600, 800)
        self.assertEqual(region[128, 128], 1)  # page centre
        self.assertEqual(edge[128, 128], 0)  # nothing inside the page
        self.assertEqual(region[5, 5], 0)
        # The left side lies at x = (100.5) * 256/600 - 0.5 = 42.4 in the squeezed map.
        self.assertTrue(edge[128, 41:45].any())

    def test_no_lines_along_the_frame_border_when_page_leaves_the_frame(self):
        quad = np.array([[-200, 100], [300, 100], [300, 900], [-200, 900]], float)
        edge, region = synth.targets(quad, 600, 800)
        self.assertTrue(region[128, 0] == 1)
        self.assertFalse(edge[40:200, 0:3].any())
        self.assertTrue(edge[128, 126:131].any())  # the visible right side


class ScanSetTest(unittest.TestCase):
    def test_scan_frames_show_pages_the_detector_can_report(self):
        for index in range(3):  # one of each subset kind: hard, normal, normal
            with self.subTest(index=index):
                frame, quad, _ = benchmark.scan_frame(5, index)
                self.assertTrue(synth.reportable(quad, frame.shape[1::-1]))

    def test_limits_of_the_detector(self):
        cases = [
            ("upright portrait page", [[100, 40], [300, 40], [300, 420], [100, 420]], (480, 640), True),
            ("turned by about 11 degrees", [[100, 40], [300, 80], [270, 420], [70, 380]], (480, 640), False),
            # In a landscape frame the quadrants lie around its own centre (320, 240), not (240, 320).
            ("landscape page right of x = 240", [[250, 60], [560, 60], [560, 420], [250, 420]], (640, 480), True),
            ("landscape page above y = 240", [[100, 40], [540, 40], [540, 230], [100, 230]], (640, 480), False),
        ]
        for name, quad, size, want in cases:
            with self.subTest(name):
                self.assertEqual(synth.within_detector_limits(quad, size), want)

    def test_reportable_pages_keep_clear_of_the_border(self):
        # 3 map pixels of a 640 px wide frame are about 8.6 px from the left border.
        near = [[5, 40], [300, 40], [300, 420], [5, 420]]
        clear = [[10, 40], [300, 40], [300, 420], [10, 420]]
        self.assertFalse(synth.reportable(near, (480, 640)))
        self.assertTrue(synth.reportable(clear, (480, 640)))

    def test_scan_poses_of_training_are_reportable(self):
        rng = np.random.default_rng(3)
        for size in ((480, 640), (640, 480), (800, 450)):
            for aspect in (1.41, 0.62, 3.0):
                with self.subTest(size=size, aspect=aspect):
                    self.assertTrue(synth.reportable(synth.scan_quad(rng, size[0], size[1], aspect), size))

    def test_still_photo_poses_stay_in_the_frame_or_just_past_its_border(self):
        rng = np.random.default_rng(4)
        for size in ((480, 640), (640, 480), (800, 450)):
            for border in (False, True):
                for _ in range(20):
                    quad = synth.photo_quad(rng, size[0], size[1], 1.41, border)
                    with self.subTest(size=size, border=border):
                        reach = (quad.max(0) - quad.min(0)) * 0.041
                        self.assertTrue((quad.min(0) >= (-reach if border else 0)).all())
                        self.assertTrue((quad.max(0) <= np.array(size) + (reach if border else 0)).all())
                        if border:  # touches or crosses a side of the frame
                            self.assertTrue(((quad.min(0) <= 0.5 * reach) | (quad.max(0) >= np.array(size) - 0.5 * reach)).any())


class FailureAnalysisTest(unittest.TestCase):
    truth = np.array([[40, 40], [200, 40], [200, 220], [40, 220]], float)

    def test_causes(self):
        full, one_side_missing = [1.0] * 4, [1.0, 0.2, 1.0, 1.0]
        cases = [
            ("true page, a corner 5 px off", self.truth + [[5, 0], [0, 0], [0, 0], [0, 0]], full, True, "d"),
            ("true page, corners within 2 px", self.truth + 1, full, True, "e"),
            ("true page found despite a weak side", self.truth + 4, one_side_missing, True, "d"),
            ("nothing, a side missing from the map", None, one_side_missing, True, "b"),
            ("nothing, page at a limit", None, full, False, "a"),
            ("nothing, page clear of the limits", None, full, True, "e"),
            ("a larger quadrilateral", self.truth * 1.2, full, True, "c"),
            ("a larger quadrilateral, a side missing", self.truth * 1.2, one_side_missing, True, "b"),
        ]
        for name, found, coverage, clear, want in cases:
            with self.subTest(name):
                self.assertEqual(benchmark.classify_failure(found, self.truth, coverage, clear), want)

    def test_quadrant_slack(self):
        # Portrait work frame 312 x 416 around (156, 208); a 624 x 832 image is twice its size.
        inside = [[100, 100], [524, 100], [524, 700], [100, 700]]
        self.assertAlmostEqual(benchmark.quadrant_slack(inside, (624, 832)), 106.0)
        right_corners_left_of_centre = [[100, 100], [300, 100], [300, 700], [100, 700]]
        self.assertAlmostEqual(benchmark.quadrant_slack(right_corners_left_of_centre, (624, 832)), -6.0)

    def test_edge_coverage_finds_the_missing_side(self):
        edge, _ = synth.targets(self.truth, 256, 256)
        edge = edge.astype(np.float32)
        edge[:, 190:] = 0  # the right side (tr-br) gone
        shares, means = benchmark.edge_coverage(edge, self.truth)
        self.assertEqual(shares, [1.0, 0.0, 1.0, 1.0])
        self.assertEqual(means[1], 0.0)

    def test_edge_coverage_tolerates_a_line_two_pixels_off(self):
        edge, _ = synth.targets(self.truth + 2, 256, 256)
        self.assertEqual(benchmark.edge_coverage(edge.astype(np.float32), self.truth)[0], [1.0] * 4)


if __name__ == "__main__":
    unittest.main()
