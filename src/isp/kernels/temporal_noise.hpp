#pragma once

// The pixel step of temporal noise reduction. Each pixel is blended with the previous output, its low and its
// high frequencies apart, and the more its surroundings have changed the less of the past it keeps.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "isp/core/samples.hpp"
#include "isp/kernels/padded_row.hpp"
#include "talov7/isp/modules/tnr.hpp"

namespace talov7::isp {

/// How far from zero `truncateBlend` lets a blend go.
constexpr float kBlendLimit = 0x1p29F;

/// Truncates a blend of samples. Absurd coefficients saturate far enough from overflow that two results can
/// be added; what is not a number counts as very low.
inline std::int32_t truncateBlend(float value) {
  const float bounded = value > -kBlendLimit ? value : -kBlendLimit;
  return static_cast<std::int32_t>(bounded < kBlendLimit ? bounded : kBlendLimit);
}

/// The previous frame's share after a change of `delta` counts.
inline float iirCoefficient(const IIR_COEF& curve, std::int32_t delta) {
  const auto change = static_cast<float>(delta);
  const float upper = curve.delta_max;
  const float lower = curve.delta_min;
  const float between = (curve.kmax * (upper - change) + curve.kmin * (change - lower)) / (upper - lower);
  const float beyondLower = change >= upper ? curve.kmin : between;
  return change <= lower ? curve.kmax : beyondLower;
}

/// A pixel with the means of the small and the big window around it.
struct PixelWithMeans {
  std::int32_t value;
  std::int32_t small;
  std::int32_t big;
};

inline float smallerOf(float a, float b) {
  return a < b ? a : b;
}

/// The previous frame's share of the low frequencies.
inline float lowCoefficient(const Temporal_pixel_correction& curves, PixelWithMeans current,
                            PixelWithMeans last) {
  return smallerOf(iirCoefficient(curves.low_frequency_component_big_matrix_delta_iir_coef,
                                  std::abs(last.big - current.big)),
                   iirCoefficient(curves.low_frequency_component_small_matrix_delta_iir_coef,
                                  std::abs(last.small - current.small)));
}

/// The previous frame's share of the high frequencies.
inline float highCoefficient(const Temporal_pixel_correction& curves, PixelWithMeans current,
                             PixelWithMeans last) {
  const std::int32_t detailChange = (last.small - last.big) - (current.small - current.big);
  return smallerOf(
      iirCoefficient(curves.high_frequency_component_pixel_delta_delta_iir_coef, std::abs(detailChange)),
      iirCoefficient(curves.high_frequency_component_small_matrix_delta_iir_coef,
                     std::abs(last.small - current.small)));
}

/// The output sample, given the previous frame's share of the low and of the high frequencies.
inline Y14 blendPixel(float low, float high, PixelWithMeans current, PixelWithMeans last) {
  const auto blend = [](float share, std::int32_t before, std::int32_t now) {
    return truncateBlend(share * static_cast<float>(before) + (1.0F - share) * static_cast<float>(now));
  };
  return clampY14(blend(low, last.big, current.big) +
                  blend(high, last.value - last.big, current.value - current.big));
}

/// The most weights that a window of the kernels has. It keeps their sums within 32 bits.
constexpr std::size_t kMaxKernelWeights = 100;

/// Weighted means of one window, a row at a time. The border sample repeats outside the frame.
class WindowMeans {
 public:
  /// The window has odd sides and at most `kMaxKernelWeights` weights, row after row.
  WindowMeans(ImageSize size, MatrixSize window, const std::uint8_t* weights);

  /// False when there was no memory.
  explicit operator bool() const { return columnSums_ && sums_; }

  /// The means of row `y` of `frame`.
  void filterRow(std::span<const Y14> frame, int y, Y14* means);

 private:
  struct Tap {
    int offset;
    std::uint32_t weight;

    bool operator==(const Tap&) const = default;
  };

  /// Rows of the window that are multiples of one pattern: they are added up first, and the pattern runs
  /// along the result once. The usual windows are a single term, so n × n weights cost 2n products.
  struct Term {
    std::vector<Tap> down;
    std::vector<Tap> along;
  };

  /// Whether the column sums of row `y` follow from those of the row above, which the last call left.
  bool slides(std::span<const Y14> frame, int y) const;

  ImageSize size_;
  std::uint32_t weightSum_ = 0;
  std::vector<Term> terms_;
  /// A window of one term whose rows all weigh 1, as a box: going down a row, its column sums gain the row
  /// that enters and lose the one that leaves, in place of adding all its rows again.
  bool box_ = false;
  PaddedRow<std::uint32_t> columnSums_;
  Buffer<std::uint32_t> sums_;
  const Y14* lastFrame_ = nullptr;
  int lastRow_ = -1;
};

/// Both windows of the pixel step.
struct TemporalWindows {
  WindowMeans small;
  WindowMeans big;
};

/// A frame's means under both windows.
template <typename Sample>
struct MeanFrames {
  std::span<Sample> small;
  std::span<Sample> big;
};

/// Computes the means of a frame that has no predecessor.
void tnr_use_matrix_filter_first_frame(std::span<const Y14> in, MeanFrames<Y14> means, ImageSize size,
                                       TemporalWindows& windows);

/// Computes the means of `in`, and blends `in` with the previous output `last` into `out`. None of the
/// results may overlap another frame.
void tnr_filter_frame_data(std::span<const Y14> in, std::span<const Y14> last,
                           MeanFrames<const Y14> lastMeans, MeanFrames<Y14> means, std::span<Y14> out,
                           ImageSize size, TemporalWindows& windows, const Temporal_pixel_correction& curves);

}  // namespace talov7::isp
