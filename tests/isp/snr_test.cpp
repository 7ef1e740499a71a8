/*
 * Exercises the spatial noise filter as a weight table, as the `snr3` kernel, as a pipeline stage
 * and as a module behind a handle. Worked numbers and edge cases go through `smooth`, which builds
 * a fresh stage from JSON parameters, while the kernel is compared sample for sample with
 * `bilateral`, a direct scalar version. The stage and module tests share the global records and
 * the buffers `image_frame1` and `image_frame2`, so each calls `setUpRecords` before it fills a
 * buffer or builds a stage.
 */
#include "talov7/isp/modules/snr.hpp"

#include "isp/random_samples.hpp"
#include "isp/stages/snr_stage.hpp"
#include "platform/text.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::test {
namespace {

using namespace isp;

class Snr : public IspTest {
 protected:
  // The result is read from `image_frame2` in both modes. With `inPlace` the input lies there too,
  // so the filter overwrites its own source. The parameters travel as text, and `%g` keeps six
  // significant digits, enough for the values used here.
  Samples smooth(int width, int height, const Samples& image, Snr3Params params, bool inPlace = false) {
    setUpRecords(
        width, height,
        formatText(R"({"snr": {"snr_v3": {"sigma": %g, "sigma_s": %g, "gamma_r": %g, "gamma_f": %g}}})",
                   params.sigma, params.sigma_s, params.gamma_r, params.gamma_f));
    TQISPSNRPipline stage(context);
    Y14* input = inPlace ? image_frame2 : image_frame1;
    fill(input, image);
    EXPECT_EQ(run(stage, input), 1);
    EXPECT_EQ(end.inputBuffer(), image_frame2);
    return imageIn(image_frame2);
  }
};

TEST_F(Snr, TheWeightTableRunsFromMinus4To3) {
  const SpatialWeights weights = spatialWeights(2);
  // The table is 8 × 8 with offset (0, 0) at index 8 × 4 + 4 = 36. Index 0 is offset (−4, −4), so
  // its exponent is −(16 + 16) / (2 × 2²) = −4; index 63 is (3, 3).
  EXPECT_EQ(weights[36], 1.0F);
  EXPECT_FLOAT_EQ(weights[0], 0.018315639F);   // e^−4
  EXPECT_FLOAT_EQ(weights[38], 0.60653066F);   // e^−0.5
  EXPECT_FLOAT_EQ(weights[63], 0.105399225F);  // e^−2.25
}

TEST_F(Snr, NeighboursCountByDistanceAndLikenessAlongBothAxes) {
  // The spatial weights are 1, 0.6065, 0.1353 and 0.0111, and a difference of half the edge counts 0.5625. So
  // the peak falls by 1000 × 0.8470 / 1.8470, and its neighbour rises by 1000 × 0.3412 / 2.2406.
  const Samples peak = {0, 0, 0, 1000, 0, 0, 0};
  const Samples smoothed = {2, 31, 152, 541, 152, 31, 2};
  EXPECT_THAT(smooth(7, 1, peak, {500, 1, 4, 1}), testing::ElementsAreArray(smoothed));
  EXPECT_THAT(smooth(1, 7, peak, {500, 1, 4, 1}), testing::ElementsAreArray(smoothed));
  // A `gamma_f` of 0.5 applies half of the correction: the peak falls by 229 instead of 459.
  EXPECT_EQ(smooth(7, 1, peak, {500, 1, 4, 0.5})[3], 771);
  // With `gamma_r` 2 the edge is 2 × 500 = 1000. The peak differs from its neighbours by exactly
  // that much, so their weight is 0 and nothing moves.
  EXPECT_EQ(smooth(7, 1, peak, {500, 1, 2, 1}), peak);
}

TEST_F(Snr, AGradientStaysWhereItIs) {
  const Samples gradient = ramp(20 * 20, 1000, 3);
  const Samples smoothed = smooth(20, 20, gradient, {100, 3, 5, 1});
  // Away from the border the neighbours at −k and +k differ from the centre by opposite amounts
  // and cancel. Within 3 samples of the border the repeated edge breaks that symmetry, so those
  // samples are left out.
  for (int y = 3; y < 17; ++y) {
    for (int x = 3; x < 17; ++x) ASSERT_EQ(smoothed[y * 20 + x], gradient[y * 20 + x]);
  }
}

TEST_F(Snr, AbsurdParametersKeepEverySampleBetweenItsNeighboursAlsoInPlace) {
  const Samples image = randomSamples(37 * 19, 65000, 65535);
  // Parameters that make no usable filter must hand the image back unchanged. In the last set the
  // product 1e-30 × 1e-30 underflows to 0 in a float, which would otherwise end in a division by
  // zero.
  for (const Snr3Params off : {Snr3Params{}, {2, 0, 5, 1}, {-2, 2, -5, 1}, {1e-30F, 1e-30F, 1e-30F, 1}}) {
    EXPECT_EQ(smooth(37, 19, image, off), image);
  }
  // Here the products overflow a float to infinity. The samples lie just under the 16-bit limit,
  // so a result that overshot 65535 and wrapped would show up as a value below 65000.
  const Snr3Params huge = {1e38F, 1e38F, 1e38F, 1e38F};
  const Samples smoothed = smooth(37, 19, image, huge);
  EXPECT_THAT(smoothed, testing::Each(testing::Ge(65000)));
  EXPECT_EQ(smooth(37, 19, image, huge, true), smoothed);
}

/// The filter as it is defined, a pixel and a neighbour at a time: along the rows, then along the columns,
/// the border repeated.
Samples bilateral(const Samples& image, ImageSize size, Snr3Params params, const SpatialWeights& table) {
  const float edge = params.gamma_r * params.sigma;
  const float inverseEdgeSquared = 1.0F / (edge * edge);
  const float strength = std::min(params.gamma_f, 1.0F);
  // `dx` and `dy` select the axis: (1, 0) walks along a row and (0, 1) along a column. The pass
  // returns floats, so rounding happens once, after both passes.
  const auto pass = [&](const std::vector<float>& frame, int dx, int dy) {
    const auto at = [&](int x, int y) {
      return frame[std::clamp(y, 0, size.height - 1) * size.width + std::clamp(x, 0, size.width - 1)];
    };
    std::vector<float> result(frame.size());
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const float centre = at(x, y);
        float pull = 0.0F;
        // The centre counts with weight 1 but adds nothing to `pull`, since its difference from
        // itself is 0. The sum therefore never reaches 0, and the division below needs no check.
        float weightSum = 1.0F;
        for (const int k : {-3, -2, -1, 1, 2, 3}) {
          const float difference = at(x + k * dx, y + k * dy) - centre;
          const float likeness = 1.0F - difference * difference * inverseEdgeSquared;
          const float spatial = table[8 * (k * dy + 4) + k * dx + 4];
          // The sign has to be tested before squaring, or a neighbour far beyond the edge would
          // get a large positive weight.
          const float weight = likeness > 0.0F ? likeness * likeness * spatial : 0.0F;
          pull += weight * difference;
          weightSum += weight;
        }
        result[y * size.width + x] = centre + strength * pull / weightSum;
      }
    }
    return result;
  };
  const std::vector<float> smoothed = pass(pass(std::vector<float>(image.begin(), image.end()), 1, 0), 0, 1);
  Samples result(image.size());
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = static_cast<Y14>(smoothed[i] + 0.5F);
  return result;
}

TEST_F(Snr, TheKernelEqualsTheDefinitionForAnySizeAndWeights) {
  // Unlike a real spatial table, this one is not symmetric: offset −3 along a row (index 33)
  // weighs 0.75 and +3 (index 39) weighs 0.625. A kernel that mirrored the offsets or swapped the
  // axes would pass with the other tables but not with this one.
  SpatialWeights lopsided{};
  for (std::size_t i = 0; i < lopsided.size(); ++i) lopsided[i] = static_cast<float>(i % 7 + 1) / 8.0F;
  const std::pair<SpatialWeights, Snr3Params> cases[] = {
      {spatialWeights(2), {20, 2, 3, 1}},        {spatialWeights(0.7F), {5, 0.7F, 2, 0.6F}},
      {spatialWeights(9), {3000, 9, 4, 1}},      {lopsided, {20, 1, 3, 1}},
      {spatialWeights(2), {1e-3F, 2, 1e-3F, 1}},
  };
  for (const auto& [width, height] : {std::pair(1, 1), {7, 1}, {1, 7}, {3, 2}, {19, 2}, {37, 19}, {256, 9}}) {
    const ImageSize size = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    // One scratch serves every image and parameter set of a size, so values left from an earlier
    // call must not leak into the next result.
    Snr3Scratch scratch(size);
    for (const Samples& image :
         {randomSamples(size.count(), 5000, 5100, 3), randomSamples(size.count(), 0, 16383, 4)}) {
      for (const auto& [weights, params] : cases) {
        Samples smoothed(image.size());
        snr3(image, smoothed, weights, size, params, scratch);
        ASSERT_EQ(smoothed, bilateral(image, size, params, weights)) << width << " × " << height;
      }
    }
  }
}

TEST_F(Snr, TheModuleRunsTheImageLibrarysFilterOnceItIsSetUp) {
  setUpRecords(12, 9);
  const Samples image = randomSamples(12 * 9, 5000, 5010);
  Samples expected(image.size());
  vadozaess::y14_image_spatial_noise_reduction(image.data(), {12, 9}, expected.data());
  fill(image_frame1, image);

  TQISPSNRPipline stage(context);
  stage.setUseGPU(false);
  EXPECT_EQ(run(stage, image_frame1), 2);
  // The same stage refuses the frame before this call and accepts it afterwards, so it looks up
  // the module on each run and not just when it is built.
  ASSERT_EQ(init_snr_handle(image_frame1, image_frame2), 0);
  EXPECT_EQ(run(stage, image_frame1), 1);
  EXPECT_EQ(imageIn(end.inputBuffer()), expected);
  destory_snr_handle();
}

TEST_F(Snr, AnotherVersionKeepsItsParametersAndCallbackButFiltersNothing) {
  setUpRecords(2, 1);
  fill(image_frame1, {7, 7});
  int frames = 0;
  snr_priv_handle_t block;
  isp_module_handle_t handle;
  // The callback is a plain function pointer and cannot capture, so the counter travels as the
  // user pointer. It is still called once by `snr_process`, although the output stays at zero.
  snr_init(
      &handle, 3, &block, &common_handle, image_frame1, image_frame2,
      [](void* n) { ++*static_cast<int*>(n); }, &frames);
  setParam(snr_set_param, handle, 1, 70000U);
  EXPECT_EQ(getParam<std::uint32_t>(snr_get_param, handle, 1), 70000U);
  EXPECT_EQ(getParam<std::uint32_t>(snr_get_param, handle, 0), 0U);
  EXPECT_EQ(snr_process(&handle), 0);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(imageIn(image_frame2), Samples({0, 0}));
}

}  // namespace
}  // namespace talov7::test
