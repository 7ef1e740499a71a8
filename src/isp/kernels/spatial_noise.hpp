#pragma once

#include <array>
#include <span>

#include "isp/kernels/padded_row.hpp"
#include "talov7/isp/core/records.hpp"

namespace talov7::isp {

/// What tunes `snr3`. With any of them at 0 the frame passes unchanged.
struct Snr3Params {
  float sigma;    ///< The noise that is expected: its standard deviation in counts.
  float sigma_s;  ///< The spread of the spatial weights in pixels.
  float gamma_r;  ///< A neighbour that differs by this many `sigma` lies beyond an edge and does not count.
  float gamma_f;  ///< How much of the smoothing is applied, from 0 to 1.
};

/// Gaussian weights of the offsets −4 to 3 in both directions: (dx, dy) is entry 8 × (dy + 4) + (dx + 4).
using SpatialWeights = std::array<float, 64>;

SpatialWeights spatialWeights(float sigma_s);

/// Working memory of `snr3` for one frame size. False when there was none.
struct Snr3Scratch {
  explicit Snr3Scratch(ImageSize size);

  explicit operator bool() const { return input && nextInput && smoothedRows && pairWeights && pairPulls; }

  PaddedRow<float> input;
  PaddedRow<float> nextInput;  ///< The row after `input`, where a pass takes two rows at once.
  Buffer<float> smoothedRows;  ///< The rows of the first pass.
  Buffer<float> pairWeights;   ///< The weights that pairs of pixels give each other, in either pass.
  Buffer<float> pairPulls;  ///< Each of those weights times the step from one pixel of its pair to the other.
};

/// Edge-preserving smoothing: a 7 × 7 bilateral filter, run along the rows and then along the columns. The
/// offset −4 has no opposite in the table and would shift gradients, so it is left out. `out` may be `in`.
void snr3(std::span<const Y14> in, std::span<Y14> out, const SpatialWeights& weights, ImageSize size,
          Snr3Params params, Snr3Scratch& scratch);

}  // namespace talov7::isp
