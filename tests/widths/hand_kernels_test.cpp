// The kernels written by hand for a width: the temporal and the spatial filters and the blur. This file is
// built twice: against the library's own kernels, for the widths that the processor has, and against the
// same sources with their intrinsics emulated, for every width on any processor.

#include <cmath>
#include <limits>

#include "isp/core/gaussian_blur.hpp"
#include "isp/kernels/spatial_noise.hpp"
#include "isp/kernels/temporal_noise.hpp"
#include "widths/every_width.hpp"

namespace talov7::test {
namespace {

using namespace isp;

// Goes in only through the curves. The filters' answers are 16-bit integers, so comparing them for
// equality still works.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// The same curve for all four ramps, or four that differ.
Temporal_pixel_correction curvesOf(IIR_COEF lowSmall, IIR_COEF lowBig, IIR_COEF highPixel,
                                   IIR_COEF highSmall) {
  // The window sizes are not set here; `filterTemporally` fills them in before it uses the curves.
  Temporal_pixel_correction curves;
  curves.low_frequency_component_small_matrix_delta_iir_coef = lowSmall;
  curves.low_frequency_component_big_matrix_delta_iir_coef = lowBig;
  curves.high_frequency_component_pixel_delta_delta_iir_coef = highPixel;
  curves.high_frequency_component_small_matrix_delta_iir_coef = highSmall;
  return curves;
}

Temporal_pixel_correction curvesOf(IIR_COEF curve) {
  return curvesOf(curve, curve, curve, curve);
}

// A set of four ramps, with the name that a failure message gives it.
struct Curves {
  const char* name;
  Temporal_pixel_correction curves;
};

/// Ramps that fit half a table, a whole one, or none, and their ends: steps, NaN and the widest changes.
const Curves kCurves[] = {
    {"short ramps", curvesOf({0.75F, 0.25F, 6, 2}, {0.9F, 0.1F, 9, 3}, {0.6F, 0.2F, 5, 0}, {1, 0, 4, 1})},
    {"ramps of 16",
     curvesOf({0.75F, 0.25F, 15, 0}, {0.5F, 0.125F, 20, 5}, {1, 0, 7, 0}, {0.3F, 0.2F, 16, 1})},
    {"ramps of 16 beyond shares",
     curvesOf({2, -1, 15, 0}, {1e30F, -1e30F, 12, 3}, {-0.5F, 1.5F, 9, 1}, {3, 0, 14, 2})},
    {"long ramps", curvesOf({0.8F, 0.05F, 400, 10})},
    {"steps", curvesOf({0.75F, 0.25F, 4, 4})},
    {"at 65535", curvesOf({1, 0, 65535, 65535})},
    {"NaN", curvesOf({kNaN, 0.5F, 8, 2}, {0.5F, kNaN, 8, 2}, {kNaN, kNaN, 3, 3}, {0.25F, 0.5F, 0, 0})},
    {"kmin above kmax", curvesOf({0, 1, 10, 1})},
};

/// The temporal filter on two frames: its output, and the second frame's means.
Samples filterTemporally(Size size, const Samples& first, const Samples& second,
                         Temporal_pixel_correction curves) {
  std::vector<std::uint8_t> small(9, 1);
  // The weights add up to 327, with the largest byte in the middle. Over a window full of 65535
  // the weighted sum is 21,429,945, so it needs far more than 16 bits.
  std::vector<std::uint8_t> big = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 255,
                                   6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
  // The curves come in by value, so the sizes are set on a copy. This has to happen before the
  // windows are built from them.
  curves.small_matrix_size = {3, 3};
  curves.big_matrix_size = {5, 5};
  const ImageSize image = {size.width, size.height};
  TemporalWindows windows{WindowMeans(image, curves.small_matrix_size, small.data()),
                          WindowMeans(image, curves.big_matrix_size, big.data())};
  const std::size_t count = image.count();
  // One buffer holds both of the second frame's means: the small window's in the first half and
  // the big window's in the second.
  Samples lastSmall(count), lastBig(count), means(2 * count), out(count);
  // Fills the last means from the first frame; the call after it compares the second frame with
  // them, so the order matters.
  tnr_use_matrix_filter_first_frame(first, {lastSmall, lastBig}, image, windows);
  tnr_filter_frame_data(second, first, MeanFrames<const Y14>{lastSmall, lastBig},
                        {std::span(means).first(count), std::span(means).last(count)}, out, image, windows,
                        curves);
  // The means are part of the answer, which thus has three times the image's samples. A width that
  // strays in the means alone is caught even if the filtered image agrees.
  out.insert(out.end(), means.begin(), means.end());
  return out;
}

TEST(HandKernels, TheTemporalFilterGivesTheSameAtEveryWidth) {
  for (const Size size : kSizes) {
    // Frames are paired by their kind, such as zeros with zeros or one random frame with another.
    // The seeds differ, so the random kinds change from the first frame to the second.
    const std::vector<Frame> before = framesOf(std::size_t{size.width} * size.height, 1);
    const std::vector<Frame> after = framesOf(std::size_t{size.width} * size.height, 2);
    for (const Curves& curves : kCurves) {
      for (std::size_t i = 0; i < before.size(); ++i) {
        // The whole filter runs inside the lambda, building of the windows included, so each step
        // is done at the width being tried.
        expectSameAtEveryWidth(
            [&] { return filterTemporally(size, before[i].samples, after[i].samples, curves.curves); },
            nameOf(size, after[i]) + ", " + curves.name);
      }
    }
  }
}

SpatialWeights lopsided() {
  SpatialWeights weights = spatialWeights(2);
  // One entry, number 37, is changed by itself. A kernel that adds two samples and multiplies them
  // by one shared weight would give another answer here if it did not check that the two weights
  // are equal.
  weights[8 * 4 + 5] = 0.5F;
  return weights;
}

// A case for the spatial filter: the table of weights and the parameters are given separately, so
// they need not match.
struct Spatial {
  const char* name;
  SpatialWeights weights;
  Snr3Params params;
};

TEST(HandKernels, TheSpatialFilterGivesTheSameAtEveryWidth) {
  // The extreme cases leave the range of a float when squared: 1e-30 becomes 0 and 1e38 becomes
  // infinity. Every width must then round, divide and clamp in the same way.
  const Spatial cases[] = {
      {"usual", spatialWeights(2), {20, 2, 3, 1}},
      {"part strength", spatialWeights(0.7F), {5, 0.7F, 2, 0.6F}},
      {"wide", spatialWeights(9), {3000, 9, 4, 1}},
      {"unpaired weights", lopsided(), {20, 1, 3, 1}},
      {"a tiny edge", spatialWeights(2), {1e-3F, 2, 1e-3F, 1}},
      {"tiny", spatialWeights(1e-30F), {1e-30F, 1e-30F, 1e-30F, 1}},
      {"huge", spatialWeights(1e38F), {1e38F, 1e38F, 1e38F, 1e38F}},
      {"no strength", spatialWeights(2), {20, 2, 3, 1e-30F}},
  };
  for (const Size size : kSizes) {
    for (const Frame& frame : framesOf(std::size_t{size.width} * size.height, 3)) {
      for (const Spatial& c : cases) {
        expectSameAtEveryWidth(
            [&] {
              const ImageSize image = {size.width, size.height};
              // New for each run, so nothing that one width leaves in the scratch space can reach
              // the next.
              Snr3Scratch scratch(image);
              Samples out(frame.samples.size());
              snr3(frame.samples, out, c.weights, image, c.params, scratch);
              return out;
            },
            nameOf(size, frame) + ", " + c.name);
      }
    }
  }
}

TEST(HandKernels, TheBlurGivesTheSameAtEveryWidth) {
  // The sides go up to 9 and the images down to 1 by 1, so the window often reaches beyond the
  // image on both sides at once.
  const std::pair<int, float> blurs[] = {{3, 1}, {3, 1e-30F}, {5, 1.5F}, {7, 0.3F}, {9, 4}};
  for (const Size size : kSizes) {
    for (const Frame& frame : framesOf(std::size_t{size.width} * size.height, 4)) {
      for (const auto& [side, sigma] : blurs) {
        // Made once, outside the width being tried, so that all widths blur with the same object
        // and only the blurring itself is compared.
        const GaussianBlur blur(side, sigma);
        // A blur can turn out unusable, and must not be called then; the test stops here instead.
        ASSERT_TRUE(blur);
        expectSameAtEveryWidth(
            [&] {
              Samples out(frame.samples.size());
              blur(frame.samples.data(), {size.width, size.height}, out.data());
              return out;
            },
            nameOf(size, frame) + ", side " + std::to_string(side));
      }
    }
  }
}

}  // namespace
}  // namespace talov7::test
