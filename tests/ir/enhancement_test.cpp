/*
 * Checks the enhancement of 14-bit frames stage by stage: stretching, equalising, blurring,
 * scaling the detail, and then the whole chain. Most tests share one ten-pixel scene, small enough
 * for its histogram to be worked out by hand. The expected values are exact integers, so they also
 * pin down where each stage rounds down.
 */
#include <cmath>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace vadozaess;

// With ten pixels: nothing cut below, one pixel above, and bins that count between 1 and 3.
constexpr y14_agc_param kAgc{
    .upper_ratio = 0.15F, .plateau_upper = 0.35F, .plateau_lower = 0.15F, .gain = 100, .offset_ratio = 0.5F};
// Level 102 is missing, so its empty bin has to be raised to the lower plateau.
const Words kScene{100, 100, 100, 100, 100, 101, 101, 103, 103, 104};

// `param` is not const because the call writes the stretch limits back into it.
Words equalised(const Words& frame, y14_agc_param& param) {
  Words out(frame.size());
  EXPECT_EQ(y14_image_auto_gain_control(frame.data(), frame.size(), &param, out.data()), 0);
  return out;
}

TEST(Stretch, SpreadsItsRangeOverFourteenBits) {
  // A level maps to (in - low) x 16383 / (high - low): 2000 gives 1000 x 16383 / 2000 = 8191.5,
  // cut to 8191. Equal limits act as a threshold. A switch other than 1, or crossed limits,
  // returns the level unchanged.
  const struct {
    stretch_param stretch;
    int in, out;
  } cases[] = {
      {{1, 1000, 3000}, 1000, 0},     {{1, 1000, 3000}, 2000, 8191}, {{1, 1000, 3000}, 2999, 16374},
      {{1, 1000, 3000}, 3000, 16383}, {{1, 2000, 2000}, 2000, 0},    {{1, 2000, 2000}, 2001, 16383},
      {{0, 1000, 3000}, 2000, 2000},  {{2, 1000, 3000}, 2000, 2000}, {{1, 3000, 1000}, 2000, 2000},
  };
  for (const auto& [stretch, in, out] : cases) EXPECT_EQ(stretch_frame(in, stretch), out);
}

TEST(AutoGain, EqualisesBetweenThePlateaus) {
  // Levels 100 to 104 are kept. Bins 5, 2, 0, 2 count as 3, 2, 1, 2; the range is 500 and the offset 7941.
  y14_agc_param param = kAgc;
  // The range is 5 levels x gain 100, and the offset centres it: (16383 - 500) / 2. The bins add
  // up to 3, 5, 6 and 8, so level 100 gets 7941 + 500 x 3 / 8 = 8128 and level 101 gets 7941 + 500
  // x 5 / 8 = 8253. The pixel cut at 104 shares the top value.
  EXPECT_EQ(equalised(kScene, param), (Words{8128, 8128, 8128, 8128, 8128, 8253, 8253, 8441, 8441, 8441}));

  const struct {
    stretch_param in;
    int low, high, levelOf101;
  } cases[] = {
      {{1, 100, 103}, 8128, 8441, 6542},  // 125 x 16383 / 313.
      {{1, 0, 65535}, 7941, 8441, 10222},
      {{1, 0, 50}, 8128, 8253, 16383},
      {{1, 60000, 60001}, 8441, 8441, 0},
  };
  for (const auto& [in, low, high, levelOf101] : cases) {
    // Set anew each turn, since the limits go in as source levels and come back as equalised ones:
    // 100 and 103 return as 8128 and 8441.
    param.stretch_param = in;
    EXPECT_EQ(equalised(kScene, param)[5], levelOf101);
    EXPECT_EQ(param.stretch_param.low, low);
    EXPECT_EQ(param.stretch_param.high, high);
  }
  param.stretch_param = {.enable = 7};
  equalised(kScene, param);
  // A switch that is neither 0 nor 1 comes back as 0.
  EXPECT_EQ(param.stretch_param.enable, 0);

  // Without the five darkest pixels the bins are 2, 1, 2; the range is 400 and the offset 7991.
  param.lower_ratio = 0.55F;
  // Level 100 now lies below the histogram and gets the bare offset; level 101 gets 7991 + 400 x 2
  // / 5 = 8151.
  EXPECT_EQ(equalised(kScene, param), (Words{7991, 7991, 7991, 7991, 7991, 8151, 8151, 8391, 8391, 8391}));
}

TEST(AutoGain, AFlatOrSaturatedFrameMapsToTheOffset) {
  for (const std::uint16_t level : {0, 5000, 16383, 65535}) {
    y14_agc_param param = kAgc;
    // One level makes a range of 100, so the offset is 8141. No share of the range is added,
    // unlike for the darkest level of the scene.
    EXPECT_EQ(equalised(Words(10, level), param), Words(10, (16383 - 100) / 2));
  }
}

TEST(Gaussian, KernelsAreNormalised) {
  float weights[5][5];
  float* const rows[] = {weights[0], weights[1], weights[2], weights[3], weights[4]};
  // Size 3 has fixed weights of 60, 36 and 13 out of 256, whatever the sigma; the blur below gets
  // the same ones with sigma 1.
  ASSERT_EQ(get_gau_kernel(rows, 3, 5.0F), 0);
  EXPECT_THAT(std::vector(rows[1], rows[1] + 3), testing::ElementsAre(0.140625F, 0.234375F, 0.140625F));
  EXPECT_EQ(weights[2][2], 0.05078125F);

  ASSERT_EQ(get_gau_kernel(rows, 5, 1.0F), 0);
  // The weights of one axis sum to 1 + 2e^-0.5 + 2e^-2, squared for two axes. The entry at [0][3]
  // is 2 and 1 away from the centre, hence the exponent -(4 + 1) / 2.
  const double centre = 1 / std::pow(1 + 2 * std::exp(-0.5) + 2 * std::exp(-2.0), 2);
  EXPECT_NEAR(weights[2][2], centre, 1e-7);
  EXPECT_NEAR(weights[0][3], centre * std::exp(-2.5), 1e-7);

  for (const int size : {-1, 0, 4}) EXPECT_EQ(get_gau_kernel(rows, size, 1.0F), -1);
  // 1e-30 is positive, but its square underflows to zero in a float.
  for (const float sigma : {0.0F, 1e-30F, kNan, kInfinity}) EXPECT_EQ(get_gau_kernel(rows, 5, sigma), -1);
}

TEST(Gaussian, SamplesOutsideTheFrameRepeatTheCentre) {
  const Words frame{256, 0, 0, 0, 0, 0};
  Words blurred(6);
  ASSERT_EQ(gaussian_filter(frame.data(), {3, 2}, 3, blurred.data(), 1.0F), 0);
  // The corner loses only the shares of its three neighbours inside the frame, 36, 36 and 13,
  // which leaves 171. The detail below is the source minus this.
  EXPECT_EQ(blurred, (Words{256 - 36 - 36 - 13, 36, 0, 36, 13, 0}));
  std::vector<std::int16_t> detail(6);
  ASSERT_EQ(y14_image_extract_detail(frame.data(), {3, 2}, detail.data()), 0);
  EXPECT_THAT(detail, testing::ElementsAre(85, -36, 0, -36, -13, 0));

  ASSERT_EQ(gaussian_filter(Words(6, 1000).data(), {3, 2}, 9, blurred.data(), 2.0F), 0);
  // The kernel is wider than the frame. Its float weights may sum to just under 1, and rounding
  // down then gives 999.
  EXPECT_THAT(blurred, testing::Each(testing::AnyOf(999, 1000)));
}

TEST(Detail, TheGainFollowsTheStrength) {
  // The gain is 1 up to 10, climbs to 3 at 20, holds until 30 and falls to 2 at 40, so 15 gives 2
  // and 35 gives 2.5. The sign of the detail does not matter, even for INT32_MIN, whose negation
  // does not fit an int.
  const y14_dde_param param{{1, 3, 2}, {10, 20, 30, 40}};
  for (const auto& [detail, expected] :
       {std::pair{5, 1.0F}, {15, 2}, {-15, 2}, {25, 3}, {35, 2.5F}, {50, 2}, {INT32_MIN, 2}}) {
    float gain = 0;
    EXPECT_EQ(dde_coefficient_calculate(detail, &param, &gain), 0);
    EXPECT_EQ(gain, expected) << detail;
  }
  const std::int16_t details[] = {10, -10, 35};
  Words out(3);
  EXPECT_EQ(
      y14_image_digital_detail_enhance(Words{16380, 5, 100}.data(), details, {3, 1}, &param, out.data()), 0);
  // The sums are 16390, -5 and 100 + 35 x 2.5 = 187.5: the first two are clamped to 14 bits and
  // the last is cut.
  EXPECT_EQ(out, (Words{16383, 0, 187}));
}

TEST(Enhancement, AddsTheSourcesDetailToTheEqualisedFrame) {
  // Blurring rounds down, which leaves a detail of 1 in each pixel that has a darker neighbour.
  const y14_enhance_param param{kAgc, {{10, 10, 10}, {}}};
  Words out(10);
  ASSERT_EQ(y14_image_enhance(kScene.data(), {10, 1}, &param, out.data()), 0);
  EXPECT_EQ(out, (Words{8128, 8128, 8128, 8128, 8128, 8263, 8253, 8451, 8441, 8451}));
}

TEST(Enhancement, BadArgumentsWriteNothing) {
  const std::uint16_t* in = kScene.data();
  Words out(10);
  y14_agc_param crossed{.stretch_param = {1, 2, 1}};
  y14_enhance_param uncut;  // The histogram never passes its own total.
  expectRefusals({
      {[&] { return y14_image_auto_gain_control(in, 10, nullptr, out.data()); },
       "y14_image_auto_gain_control] data is NULL"},
      {[&] { return y14_image_auto_gain_control(in, 10, &crossed, out.data()); },
       "y14_image_auto_gain_control] lower_limit > upper_limit"},
      {[&] { return y14_image_auto_gain_control(in, 10, &uncut.agc, out.data()); },
       "y14_image_auto_gain_control] error source image", -4},
      {[&] {
         // The code of the failed stage, -4, is passed on to the caller.
         return y14_image_enhance(in, {10, 1}, &uncut, out.data());
       },
       "y14_image_enhance] y14 image auto gain control failed\n", -4},
      {[&] {
         return gaussian_filter(in, {10, 1}, 4, out.data(), 1);
       },
       "gaussian_filter] get gauss kernel failed"},
      {[&] {
         // INT32_MAX is odd, so it is not refused as an even size would be, and fails at the
         // allocation instead.
         return gaussian_filter(in, {10, 1}, INT32_MAX, out.data(), 1);
       },
       "gaussian_filter] alloc kernel memory failed", -3},
  });
  // Size 3 ignores the value of sigma for its weights but still refuses a negative one.
  EXPECT_EQ(gaussian_filter(in, {10, 1}, 3, out.data(), -1), -1);
  EXPECT_EQ(out, Words(10));
}

}  // namespace
}  // namespace talov7::test
