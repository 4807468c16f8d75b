/*
 * Exercises CutRaute, a four-corner quadrilateral value, and CutRauteOptimizer, which collects
 * live quadrilaterals in a window and decides when the page is steady enough to capture. add
 * returns 1 or 5 per frame and moves LivePipeline::stabilizerState, a shared value that each case
 * sets first. Automatic capture is read from the shared DeviceConfigBridge, which TearDown
 * restores to true. chooseCaptureQuad picks between the photo's corners and a live quadrilateral
 * from the window, and scales the one it picks into photo pixels.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/shared/CutRauteOptimizer.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/shared/LivePipeline.h"

namespace {

// A page held in the reference frame; moved(dx, dy) shifts corner 2 only.
CutRaute page(int64_t dx = 0, int64_t dy = 0) {
  // The first list holds the x of corners 0 to 3 and the second their y, so dx moves corner 2's x
  // from 60 and dy moves its y from 370.
  return CutRaute({250, 260, 60 + dx, 50}, {40, 380, 370 + dy, 30});
}

TEST(CutRauteTest, EmptinessScalingAndCopies) {
  EXPECT_TRUE(CutRaute().isEmpty());
  EXPECT_TRUE(CutRaute({0, 0, 5, 6}, {0, 0, 7, 8}).isEmpty());  // corners 2 and 3 are not looked at
  EXPECT_FALSE(CutRaute({0, 1, 0, 0}, {0, 0, 0, 0}).isEmpty());

  CutRaute quad({-5, 3, 1000, 7}, {7, -3, 1000, 1});
  CutRaute copy = quad;  // CutRaute.initCopy
  quad.scale(0.5f, 2.0f);
  // Corner 0 gives -5 × 0.5 = -2.5, which becomes -2, and 7 × 2 = 14. Corner 1 gives 3 × 0.5 =
  // 1.5, which becomes 1, and -3 × 2 = -6.
  EXPECT_EQ(quad.ap[0], (ImageDetectionPoint{-2, 14}));  // truncated toward zero
  EXPECT_EQ(quad.ap[1], (ImageDetectionPoint{1, -6}));
  quad.reset();
  EXPECT_TRUE(quad.isEmpty());
  // The copy taken before scale and reset keeps its own values.
  EXPECT_EQ(copy.ap[2], (ImageDetectionPoint{1000, 1000}));

  CutRaute huge({1 << 30, 0, 0, 0}, {0, 0, 0, 0});
  huge.scale(1e9f, 1);
  // 2^30 × 1e9 is far above the 32-bit range, so the result is clamped to the largest int.
  EXPECT_EQ(huge.ap[0].x, 2147483647);
}

class CutRauteOptimizerTest : public ::testing::Test {
 public:
  // LivePipeline holds state shared by every optimizer, so it is reset both before and after each
  // test.
  void SetUp() override { LivePipeline::resetForTest(); }
  void TearDown() override {
    DeviceConfigBridge::shared().setAutomatischAusloesen(true);
    LivePipeline::resetForTest();
  }
};

TEST_F(CutRauteOptimizerTest, CaptureTriggerLevels) {
  struct Case {
    std::string name;
    uint8_t stateBefore;
    bool autoCapture;
    // nullopt: a reset of the window.
    std::vector<std::optional<CutRaute>> steps;
    std::vector<int64_t> results;
    uint8_t stateAfter;
  };
  using Steps = std::vector<std::optional<CutRaute>>;
  const CutRaute steady = page();
  // Builds count copies of the steady page followed by the extra steps. For example, steadyThen(5,
  // {page(0, 16)}) gives five steady frames and then one moved by 16.
  auto steadyThen = [&](size_t count, Steps more) {
    Steps steps(count, steady);
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  // The first five adds only fill the window and return 1; the sixth decides between state 3
  // (steady) and 4 (moving). A corner-2 shift of 15 on each axis still counts as steady, and 16
  // counts as movement. An empty quadrilateral leaves the state as it was. Once the state is 3,
  // the next add returns 5 with automatic capture and 1 in manual mode. After a reset the state
  // stays 3, so the sixth add already returns 5.
  const std::vector<Case> cases = {
      {"five fills give 1, the sixth steady sets 3", 4, true, steadyThen(6, {}), {1, 1, 1, 1, 1, 1}, 3},
      {"fills are not evaluated, the sixth compares the second fill",
       0, true, {CutRaute(), page(100), steady, page(-100), steady, steady}, {1, 1, 1, 1, 1, 1}, 4},
      {"the seventh gives 5 with automatic capture", 4, true, steadyThen(7, {}), {1, 1, 1, 1, 1, 1, 5}, 3},
      {"the seventh gives 1 in manual mode", 4, false, steadyThen(7, {}), {1, 1, 1, 1, 1, 1, 1}, 3},
      {"a move of 15 is steady", 4, true, steadyThen(5, {page(15, -15)}), {1, 1, 1, 1, 1, 1}, 3},
      {"a move of 16 is movement", 3, true, steadyThen(5, {page(0, 16)}), {1, 1, 1, 1, 1, 1}, 4},
      {"an empty quadrilateral keeps state 3", 3, true, steadyThen(5, {CutRaute()}), {1, 1, 1, 1, 1, 1}, 3},
      {"an empty quadrilateral keeps state 4", 4, true, steadyThen(5, {CutRaute({0, 0, 9, 9}, {0, 0, 9, 9})}),
       {1, 1, 1, 1, 1, 1}, 4},
      {"a reset keeps state 3: 5 at the sixth", 4, true, steadyThen(7, {std::nullopt, steady, steady, steady, steady,
                                                                       steady, steady}),
       {1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 5}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set per case, because the shared state carries over from one case to the next.
    LivePipeline::stabilizerState = c.stateBefore;
    DeviceConfigBridge::shared().setAutomatischAusloesen(c.autoCapture);
    // Each case gets a fresh optimizer, so only the shared state and the capture mode carry the
    // case's setup.
    CutRauteOptimizer optimizer;
    std::vector<int64_t> results;
    for (const std::optional<CutRaute>& step : c.steps) {
      if (step) {
        results.push_back(optimizer.add(*step));
      } else {
        optimizer.reset();
      }
    }
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(LivePipeline::stabilizerState.load(), c.stateAfter);
  }
}

TEST_F(CutRauteOptimizerTest, TakingTheWindowCopiesAndEmptiesIt) {
  CutRauteOptimizer optimizer;
  optimizer.add(page());
  optimizer.add(page(3));
  // takeRauten returns the window by value and empties it. Only two adds were made, so index 2
  // onward is still empty in the copy.
  const CutRauteOptimizer::Window taken = optimizer.takeRauten();
  EXPECT_EQ(taken[0], page());
  EXPECT_EQ(taken[1], page(3));
  EXPECT_TRUE(taken[2].isEmpty());
  // The entry count returns to 0 along with the quadrilaterals, so the next add starts a new fill.
  const CutRauteOptimizer::State after = optimizer.state();
  EXPECT_EQ(after.mEntrys, 0);
  for (const CutRaute& quad : after.rauten) EXPECT_TRUE(quad.isEmpty());
  for (const CutRaute& quad : optimizer.takeRauten()) EXPECT_TRUE(quad.isEmpty());
}

TEST_F(CutRauteOptimizerTest, ChoosingTheQuadrilateralThatCutsThePhoto) {
  // Photo pixels straight (scale 1), W = 3000, H = 4000: 10 % is 300 px across and 400 px down.
  const CutRaute photo({2800, 2800, 200, 200}, {100, 3900, 3900, 100});
  // live(dx) moves only corner 0's x, so dx is its distance from the photo's 2800.
  auto live = [&](int64_t dx) { return CutRaute({2800 + dx, 2800, 200, 200}, {100, 3900, 3900, 100}); };
  auto window = [](std::vector<std::pair<int, CutRaute>> entries) {
    CutRauteOptimizer::Window w;
    for (auto& [index, quad] : entries) w[index] = quad;
    return w;
  };
  struct Case {
    const char* name;
    CutRaute photo;
    CutRauteOptimizer::Window live;
    float scale;
    CutRaute expected;
  };
  // Corner distance is compared with 10 % of the photo size: 299 px keeps the photo's corners and
  // 301 takes the live ones. Index 4 is tried first, then 3, then 2, and index 0 is not reached
  // while 3 has an entry. With no live quadrilateral at all the result is empty, even though the
  // photo has corners. Scaling by 2.5 gives 10 → 25 and 7 → 17.5 → 17. In the last case both are
  // scaled by 20 before comparing: 2000 against 2200 is 200 px, under 300, so the photo is kept.
  const std::vector<Case> cases = {
      {"299 px apart keeps the photo's", photo, window({{4, live(299)}}), 1, photo},
      {"301 px apart takes the live one", photo, window({{4, live(-301)}}), 1, live(-301)},
      {"an empty L[4] takes L[3]", photo, window({{0, live(900)}, {3, live(301)}}), 1, live(301)},
      {"all live empty: stored whole", photo, window({}), 1, CutRaute()},
      {"no photo corners: the live one, scaled", CutRaute(), window({{2, CutRaute({10, 20, 30, 40}, {5, 6, 7, 8})}}),
       2.5f, CutRaute({25, 50, 75, 100}, {12, 15, 17, 20})},
      {"both scaled before they are compared", CutRaute({100, 100, 10, 10}, {10, 190, 190, 10}),
       window({{4, CutRaute({110, 100, 10, 10}, {10, 190, 190, 10})}}), 20,
       CutRaute({2000, 2000, 200, 200}, {200, 3800, 3800, 200})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same scale is passed for both axes. 3000 and 4000 are the photo width and height from
    // which the 10 % thresholds come.
    EXPECT_EQ(CutRauteOptimizer::chooseCaptureQuad(c.photo, c.live, c.scale, c.scale, 3000, 4000), c.expected);
  }
}

}  // namespace
