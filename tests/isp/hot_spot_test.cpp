/*
 * Drives the detector behind sd_check with painted frames and checks its verdict: 2 when a region
 * counts as a spot, 0 when none does, and 1 for a null second frame or a validation rectangle
 * turned inside out. The first frame supplies the saturated regions, and the second supplies the
 * samples around them from which the drop in intensity is taken. Detector settings are global, so
 * the fixture calls sd_init before each test and a test may then change them freely.
 */
#include "talov7/isp/sensor/hot_spot.hpp"

#include <cmath>

#include "isp/fixture.hpp"
#include "isp/random_samples.hpp"

namespace talov7::test {
namespace {

using namespace isp;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

struct Box {
  int x, y, width, height;
  // The default counts as saturated under the initial threshold; 16382, one below, does not.
  std::uint16_t value = 16383;
};

constexpr Box kSpot = {10, 8, 6, 6};

Samples paint(std::uint16_t background, const std::vector<Box>& boxes) {
  Samples frame(kWidth * kHeight, background);
  for (const Box& box : boxes) {
    for (int y = box.y; y < box.y + box.height; ++y)
      std::fill_n(&frame[y * kWidth + box.x], box.width, box.value);
  }
  return frame;
}

// The default second frame lies 16383 - 10000 = 6383 below the spot on all sides, a drop that
// passes the initial gapThresh.
int check(const std::vector<Box>& boxes, const Samples& second = paint(10000, {})) {
  return sd_check(paint(0, boxes).data(), second.data());
}

class HotSpot : public testing::Test {
 protected:
  // The height comes first here, unlike in most of this code's sizes.
  HotSpot() { sd_init(kHeight, kWidth); }
};

TEST_F(HotSpot, DescribesTheRegionThatItJudges) {
  ConsoleCapture console;
  EXPECT_EQ(check({}), 0);
  // The printed figures follow from the 6 by 6 box: columns 10 to 15, 36 pixels, an outline of 4 ×
  // 5 = 20 pixels, and 4π × 36 / 20² = 1.13097.
  EXPECT_EQ(check({kSpot}), 2);
  EXPECT_EQ(
      console.take(),
      "x1:10|x2:15|区域编号: 1\narea（面积）:36\nround（周长）:20\n圆度 :1.13097\ngapThresh median: 6383\n");
}

TEST_F(HotSpot, OnlyARoundFinishedRegionCounts) {
  const struct {
    std::vector<Box> boxes;
    int result;
    const char* what;
  } cases[] = {
      {{{10, 8, 4, 4}}, 2, "circularity 1.396"},
      {{{10, 8, 8, 8}}, 2, "1.026"},
      {{{10, 8, 3, 3}}, 0, "1.767"},
      {{{10, 8, 9, 9}}, 0, "0.994"},
      {{{10, 8, 6, 6, 16382}}, 0, "not saturated"},
      {{{0, 0, 6, 6}}, 2, "in the first corner"},
      {{{34, 8, 6, 6}}, 2, "at the right edge"},
      {{{10, 24, 6, 6}}, 0, "on the last row"},
      {{kSpot, {2, 2, 1, 1}}, 2, "below a lone pixel"},
      {{kSpot, {2, 13, 1, 1}}, 0, "after a lone pixel that ends in the same row"},
      {{kSpot, {17, 8, 9, 6}}, 2, "what follows a gap of one is passed over"},
      {{{30, 8, 4, 6}, {35, 8, 5, 6}}, 0, "unless it reaches the edge: 10 by 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.boxes), c.result) << c.what;
}

TEST_F(HotSpot, TheMedianOfTheFourSidesDecides) {
  // Five pixels outside the spot: drops of 0 on a cold ground, whose drop is 16383.
  const Box above = {10, 3, 6, 1};
  const Box below = {10, 18, 6, 1};
  const Box left = {5, 8, 1, 6};
  const Box right = {20, 8, 1, 6};
  // One side at 0 leaves three drops of 16383, so the median stays high. With two sides at 0 it
  // falls far enough to pass.
  EXPECT_EQ(check({kSpot}, paint(0, {above})), 0);
  EXPECT_EQ(check({kSpot}, paint(0, {above, below})), 2);
  EXPECT_EQ(check({kSpot}, paint(0, {left, right})), 2);
  // Changing d1 moves the sampling off the painted bars, so even four of them no longer help.
  sd_set_edge_drop_intensity_param("d1", 1.9F);
  EXPECT_EQ(check({kSpot}, paint(0, {above, below, left, right})), 0);

  EXPECT_EQ(check({kSpot}, paint(16383 - 9000, {})), 0);
  // The drop must be below the threshold: 9000 fails at first and passes at 9001.
  sd_set_edge_drop_intensity_param("gapThresh", 9001);
  EXPECT_EQ(check({kSpot}, paint(16383 - 9000, {})), 2);
}

TEST_F(HotSpot, ParametersHoldUntilTheNextDetector) {
  sd_set_sat_thresh(16000);
  sd_set_area_cir_param("maxArea", 2);
  // Nine pixels at exactly 16000: the saturation threshold is inclusive, and a 3 by 3 region
  // passes only because of the new maxArea.
  const Box faint = {30, 4, 3, 3, 16000};
  EXPECT_EQ(check({faint}), 2);
  sd_set_rect_validate_area_param("X2", 29);
  EXPECT_EQ(check({faint}), 0);
  EXPECT_EQ(check({kSpot}), 2);
  sd_set_rect_validate_area_param("Y1", 1000);
  EXPECT_EQ(check({kSpot}), 0);
  // X1 = 30 now exceeds X2 = 29, which gives 1 rather than a plain 0.
  sd_set_rect_validate_area_param("X1", 30);
  EXPECT_EQ(check({kSpot}), 1);

  // A new sd_init brings the initial settings back, so the faint region no longer counts.
  sd_init(kHeight, kWidth);
  EXPECT_EQ(check({faint}), 0);
  EXPECT_EQ(sd_check(paint(0, {}).data(), nullptr), 1);
  sd_init(-1, kWidth);
  EXPECT_EQ(check({kSpot}), 0);
}

TEST_F(HotSpot, SurvivesAbsurdOffsetsAndMoreRegionsThanLabels) {
  // Offsets that fit no pixel index, and NaN, must not disturb the verdict.
  for (const float offset : {-1e30F, 1e30F, NAN}) {
    sd_set_edge_drop_intensity_param("d2", offset);
    EXPECT_EQ(check({kSpot}), 2);
  }
  sd_init(400, 400);
  const Samples speckle = randomSamples(400 * 400, 16380, 16383);
  ConsoleCapture console;
  EXPECT_EQ(sd_check(speckle.data(), Samples(400 * 400).data()), 0);
}

}  // namespace
}  // namespace talov7::test
