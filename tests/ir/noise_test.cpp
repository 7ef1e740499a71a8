/*
 * Tests the spatial noise filter and the exposure checks. The filter averages a 5 x 5 window with
 * weights that fall as samples differ from the centre, and the frame version must match the
 * single-pixel version everywhere. The exposure checks compare shares of pixels with limits.
 */
#include <algorithm>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace vadozaess;

Words filtered(const Words& frame, Resolution resolution) {
  Words out(frame.size());
  EXPECT_EQ(y14_image_spatial_noise_reduction(frame.data(), resolution, out.data()), 0);
  return out;
}

TEST(NoiseFilter, SmoothsSmallDifferencesAndKeepsEdges) {
  // A difference of 16 has no weight, so 1016 survives as an edge. In the last row 0 and 65535
  // must count as far apart, not as neighbours through 16-bit wrapping.
  const struct {
    std::uint16_t field, pixel, expected;
  } cases[] = {{1010, 1000, 1006}, {1000, 1005, 1001}, {1000, 1016, 1016}, {65535, 0, 0}};
  for (const auto& [field, pixel, expected] : cases) {
    Words frame(40 * 5, field);
    frame[2 * 40 + 20] = pixel;
    const Words out = filtered(frame, {40, 5});
    frame[2 * 40 + 20] = expected;
    EXPECT_EQ(out, frame);
  }
  EXPECT_EQ(snr_weight_get(6, 0), -1);
  EXPECT_EQ(snr_weight_get(1, -3), 6);
  EXPECT_EQ(snr_weight_get(0, 16), 0);
  // The magnitude of INT32_MIN doesn't fit in 32 signed bits.
  EXPECT_EQ(snr_weight_get(1, INT32_MIN), 0);
}

TEST(NoiseFilter, TheFrameAgreesWithItsPixelsAtEverySize) {
  for (const Resolution size : {Resolution{1, 1}, {35, 3}, {36, 1}, {37, 6}, {256, 192}}) {
    Words frame = noise(size.pixels(), 0, 24);
    for (std::uint16_t& sample : frame) sample -= 3;  // Both ends of the 16 bits side by side.
    const Words out = filtered(frame, size);
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i], snr_one_pixel_process(frame.data(), size, i % size.width, i / size.width)) << i;
    }
  }
}

TEST(NoiseFilter, ReportsEverySampleOutsideTheFrame) {
  ConsoleCapture console;
  vadoza_log_register(0);
  filtered(Words(4), {2, 2});
  const std::string lines = console.take();
  EXPECT_THAT(lines, testing::EndsWith("/snr_one_pixel_process] out of the resolution\n"));
  // Each of the four pixels looks at 25 samples, of which only four exist, so 21 lines are written
  // for each.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4 * (25 - 4));
}

TEST(Exposure, SharesMustBeExceeded) {
  const Words frame{10, 20, 900, 1000};
  // A pixel equal to its limit counts. 900 and 1000 make a share of 0.5, which doesn't exceed 0.5
  // but does exceed 0.4. When both shares are exceeded, the lower one decides and the result is 2.
  const struct {
    gain_switch_param upper, lower;
    int expected;
  } cases[] = {
      {{0.5F, 900}, {0.5F, 20}, 0},
      {{0.4F, 900}, {0.5F, 20}, 1},
      {{0.4F, 900}, {0.4F, 20}, 2},
      {{1.0F, 15}, {0.3F, 5000}, 0},  // What counts as above never counts as below.
  };
  std::uint8_t result = 9;
  for (const auto& [upper, lower, expected] : cases) {
    EXPECT_EQ(gain_switch_detect(frame.data(), {2, 2}, upper, lower, &result), 0);
    EXPECT_EQ(result, expected);
  }
  overexposure_detect(frame.data(), {2, 2}, 0, &result, 1.0F);
  EXPECT_EQ(result, 0);
  overexposure_detect(frame.data(), {2, 2}, 1000, &result, 0.2F);
  EXPECT_EQ(result, 1);

  expectRefusals({
      {[&] {
         return gain_switch_detect(frame.data(), {2, 2}, {}, {1.1F, 0}, &result);
       },
       "gain_switch_detect] pixel_prop is out of range"},
      {[&] {
         return overexposure_detect(frame.data(), {2, 2}, 0, &result, kInfinity);
       },
       "overexposure_detect] pixel_above_prop is out of range"},
      {[&] {
         // The share of 2 is also out of range, so the message shows that the pointer is checked
         // first.
         return overexposure_detect(frame.data(), {2, 2}, 0, nullptr, 2);
       },
       "overexposure_detect] param is NULL"},
  });
}

}  // namespace
}  // namespace talov7::test
