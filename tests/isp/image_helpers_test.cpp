/*
 * Checks the image helpers against results worked out by hand or by a slower reference in the
 * test. Window extraction comes first, because the median filter is then compared with sorted
 * windows from get_pixel_array, and the mean filter with calculate_square_average. The Gaussian,
 * the cover gradient, the colour conversions and the reverse temperature lookup follow, each with
 * its rounding, its borders and the input that it refuses. Refusals return -1, and several tests
 * prefill the output to see what a call leaves alone.
 */
#include "talov7/isp/core/image_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "isp/fixture.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

TEST(ImageHelpers, TheTwoWindowsFillTheOutsideDifferently) {
  const Samples image = ramp(16, 1, 10);
  Samples window(9);
  // The window is centred on the last pixel, 151, so five of its nine places lie outside. This
  // function fills them with the centre's own value.
  EXPECT_EQ(isp_pixel_square_array_get(image.data(), {4, 4}, 3, 3, 3, window.data()), 0);
  EXPECT_THAT(window, ElementsAre(101, 111, 151, 141, 151, 151, 151, 151, 151));
  // Here the outside places get 1, which in this ramp is the image's first sample.
  EXPECT_EQ(get_pixel_array(image.data(), {4, 4}, {3, 3}, 3, window.data()), 0);
  EXPECT_THAT(window, ElementsAre(101, 111, 1, 141, 151, 1, 1, 1, 1));

  std::uint16_t mean = 9;
  EXPECT_EQ(calculate_square_average(image.data(), {4, 4}, {3, 0}, 3, &mean), 0);
  // The average leaves the outside out of both sum and count: a window on the top right corner has
  // four pixels, and 184 / 4 = 46.
  EXPECT_EQ(mean, (21 + 31 + 61 + 71) / 4);
  // A centre so far out that no pixel falls in the window is no error; the mean is just 0.
  EXPECT_EQ(calculate_square_average(image.data(), {4, 4}, {9, 1}, 3, &mean), 0);
  EXPECT_EQ(mean, 0);

  for (const int side : {0, 2}) {
    EXPECT_EQ(isp_pixel_square_array_get(image.data(), {4, 4}, 1, 1, side, window.data()), -1);
    EXPECT_EQ(get_pixel_array(image.data(), {4, 4}, {1, 1}, side, window.data()), -1);
  }
  // Column 4 is one past the last, and unlike the average, the window refuses such a centre.
  EXPECT_EQ(isp_pixel_square_array_get(image.data(), {4, 4}, 4, 0, 3, window.data()), -1);
}

TEST(ImageHelpers, FiltersAgreeWithTheirWindowsForEverySize) {
  constexpr ImageSize kSize = {7, 5};
  std::mt19937 random(1);
  Samples image(kSize.count());
  std::generate(image.begin(), image.end(), [&] { return random() % 65536; });

  // The sizes include 0 and even ones, and 21, which is larger than the whole image.
  for (const int side : {0, 1, 2, 3, 5, 21}) {
    Samples medians(image.size());
    Samples means(image.size());
    ASSERT_EQ(median_filter(image.data(), kSize, medians.data(), side), 0);
    ASSERT_EQ(mean_filter(image.data(), kSize, means.data(), side), 0);
    // An even side is widened to the next odd one, so 0 acts as 1 and 2 as 3.
    const int odd = side | 1;
    for (std::size_t i = 0; i < image.size(); ++i) {
      const ImagePoint point = {static_cast<std::uint16_t>(i % 7), static_cast<std::uint16_t>(i / 7)};
      Samples window(odd * odd);
      get_pixel_array(image.data(), kSize, point, odd, window.data());
      // Sorting the reference window puts the median in the middle, at index 4 of 9 for a side of
      // 3.
      shellsort(window.data(), odd * odd);
      ASSERT_TRUE(std::is_sorted(window.begin(), window.end()));
      EXPECT_EQ(medians[i], window[window.size() / 2]) << side << " at " << i;
      std::uint16_t mean = 0;
      calculate_square_average(image.data(), kSize, point, side, &mean);
      EXPECT_EQ(means[i], mean) << side << " at " << i;
    }
  }
}

TEST(ImageHelpers, GaussianSpreadsAnImpulseAndRefusesUnusableKernels) {
  Samples image(9);
  // The kernel's weights add up to 60 + 4 × 36 + 4 × 13 = 256, so an impulse of 256 makes each
  // output pixel show its own weight.
  image[4] = 256;
  Samples output(9);
  EXPECT_EQ(rozid_gaussian_filter(image.data(), {3, 3}, 3, output.data(), 1), 0);
  EXPECT_THAT(output, ElementsAre(13, 36, 13, 36, 60, 36, 13, 36, 13));

  // The 7s show that a refused kernel writes nothing. 1e-30 is a positive sigma, but its square is
  // zero in single precision.
  output.assign(9, 7);
  for (const auto& [side, sigma] :
       {std::pair{3, 0.0F}, {3, NAN}, {0, 1}, {4, 1}, {-3, 1}, {1001, 1}, {5, 1e-30F}}) {
    EXPECT_EQ(rozid_gaussian_filter(image.data(), {3, 3}, side, output.data(), sigma), -1) << side;
  }
  EXPECT_THAT(output, Each(7));
}

TEST(ImageHelpers, TheFixedGaussianWeighsEveryPixelsNeighbourhoodWhateverItsSamples) {
  constexpr ImageSize kSize = {37, 5};
  std::mt19937 random(11);
  // Samples up to the 14-bit top, where the sums are largest, all at the top, and some of 16 bits.
  const std::function<Y14()> kinds[] = {
      [&] { return static_cast<Y14>(random() % (kY14Max + 1)); },
      [] { return static_cast<Y14>(kY14Max); },
      [&] { return static_cast<Y14>(random() % 8 == 0 ? 0xFFFF - random() % 100 : random() % 3000); },
  };
  for (const auto& sample : kinds) {
    Samples image(kSize.count());
    std::generate(image.begin(), image.end(), sample);
    Samples output(kSize.count());
    ASSERT_EQ(rozid_gaussian_filter(image.data(), kSize, 3, output.data(), 1), 0);
    for (int row = 0; row < kSize.height; ++row) {
      for (int column = 0; column < kSize.width; ++column) {
        // A neighbour outside the image is replaced by the centre pixel, which keeps the weights
        // at 256 on the borders too.
        const auto at = [&](int down, int right) -> std::uint32_t {
          const bool inside = row + down >= 0 && row + down < kSize.height && column + right >= 0 &&
                              column + right < kSize.width;
          return image[inside ? (row + down) * kSize.width + column + right : row * kSize.width + column];
        };
        // The largest possible sum, 256 × 65535, fits easily in 32 bits.
        std::uint32_t sum = 60 * at(0, 0);
        for (const int step : {-1, 1})
          sum += 36 * (at(step, 0) + at(0, step)) + 13 * (at(step, -1) + at(step, 1));
        // The shift divides by 256 and drops the fraction instead of rounding.
        ASSERT_EQ(output[row * kSize.width + column], sum >> 8) << row << ", " << column;
      }
    }
  }
}

TEST(ImageHelpers, CoverGradientTakesWholeBlocksOfAnEvenNumberOfRows) {
  std::vector<std::int16_t> cover(17 * 3);
  cover[1] = cover[4] = 10;
  // Neither of these two samples reaches the result: index 5 has no share in it, and index 16 is
  // the seventeenth column, past the last whole block.
  cover[5] = cover[16] = 100;
  cover[17 + 12] = -3;
  std::vector<std::int32_t> gradient(3, 99);
  // Fifteen columns do not fill a block, so the call succeeds but leaves every 99 in place.
  EXPECT_EQ(calculate_cover_gradient(cover.data(), gradient.data(), {15, 2}), 0);
  EXPECT_THAT(gradient, Each(99));
  EXPECT_EQ(calculate_cover_gradient(cover.data(), gradient.data(), {17, 3}), 0);
  // The first result is 10 + 10, and the second shows that -3 counts by its size. The odd third
  // row is ignored, so the last 99 stays.
  EXPECT_THAT(gradient, ElementsAre(20, 3, 99));
}

TEST(ImageHelpers, ConversionsWorkOnWholePairs) {
  const struct {
    decltype(&rozid_yuv422_to_rgb) convert;
    Bytes input;
    Bytes expected;
    int withoutPixels;
  } cases[] = {
      {rozid_yuv422_to_rgb, {16, 128, 200, 255}, {160, 0, 16, 255, 126, 200}, 0},
      {rozid_rgb_to_yuv422, {255, 0, 0, 0, 0, 255}, {76, 90, 29, 255}, 0},
      {rozid_yuv422_to_yuv444, {1, 2, 3, 4}, {1, 2, 4, 3, 2, 4}, -1},
      {rozid_yuv444_to_yuv422, {1, 255, 10, 2, 0, 13}, {1, 127, 2, 11}, -1},
  };
  for (const auto& c : cases) {
    Bytes output(c.expected.size());
    // Three pixels are asked for, but only one pair is converted and the third pixel is dropped.
    // In the last case the pair shares its chroma means, rounded down: 255 and 0 give 127, 10 and
    // 13 give 11.
    EXPECT_EQ(c.convert(c.input.data(), 3, output.data()), 0);
    EXPECT_EQ(output, c.expected);
    // With no pixels the two RGB conversions succeed, while the two between YUV forms refuse.
    EXPECT_EQ(c.convert(c.input.data(), 0, output.data()), c.withoutPixels);
    EXPECT_EQ(c.convert(nullptr, 2, output.data()), -1);
  }
}

TEST(ImageHelpers, ReverseLookupFindsWhereTheTableReachesATemperature) {
  // Table entries are sixteenths of a kelvin, and the result is twice the index: 26.85 °C is 300 K
  // or 4800, found at entry 800, hence 1600.
  const Samples fine = ramp(8192, 4000);
  const Samples coarse = ramp(8192, 4000, 7);
  const Samples falling = ramp(8192, 12191, -1);
  const Samples fallingCoarse = ramp(8192, 4795 + 7 * 8000, -7);
  // 4800 lies halfway between entries 400 and 401, and between entries 7600 and 7601.
  const Samples risingByTwo = ramp(8192, 3999, 2);
  const Samples fallingByTwo = ramp(8192, 4801 + 2 * 7600, -2);
  const struct {
    const Samples& table;
    float celsius;
    int nuc;
  } cases[] = {
      {fine, 26.85F, 1600},
      {fine, 126.85F, 4798},
      {fine, -200, 2},
      {fine, INFINITY, 16380},
      {fine, 488.8F, 16382},
      {coarse, 26.85F, 228},
      {coarse, 27, 230},
      {falling, 26.85F, 14782},
      // 4800 and 4796, between entry 7999 (4802) and entry 8000 (4795): the nearer one is taken.
      {fallingCoarse, 26.85F, 15998},
      {fallingCoarse, 26.625F, 16000},
      // A tie goes to the later entry, whichever way the table runs.
      {risingByTwo, 26.85F, 802},
      {fallingByTwo, 26.85F, 15202},
  };
  std::uint16_t nuc = 1;
  for (const auto& c : cases) {
    // The temperature is cut to a whole sixteenth first. 126.85F lies just under 400 K, so it
    // becomes 6399 and not 6400, giving 2 × 2399 = 4798. Temperatures beyond the table end at
    // entry 1 or entry 8190, not at the very first or last.
    EXPECT_EQ(reverse_calc_nuc_with_nuc_t(c.table.data(), &nuc, c.celsius), 0);
    EXPECT_EQ(nuc, c.nuc) << c.celsius;
  }
  // A table that holds one value throughout gives no answer, and the output is reset to 0 rather
  // than left at its earlier value.
  EXPECT_EQ(reverse_calc_nuc_with_nuc_t(Samples(8192).data(), &nuc, 20), -1);
  EXPECT_EQ(nuc, 0);
  EXPECT_EQ(reverse_calc_nuc_with_nuc_t(fine.data(), &nuc, NAN), -1);
}

}  // namespace
}  // namespace talov7::test
