#include "isp/kernels/spatial_noise.hpp"

#include <algorithm>
#include <cmath>

#include "isp/core/samples.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

constexpr int kTableSide = 8;
constexpr int kTableCentre = 4;
constexpr std::array kNeighbours = {-3, -2, -1, 1, 2, 3};
constexpr int kReach = kNeighbours.back();
constexpr int kRingRows = 8;
static_assert(kRingRows > 2 * kReach);

constexpr std::size_t tableIndex(int dx, int dy) {
  return kTableSide * (dy + kTableCentre) + dx + kTableCentre;
}

/// One direction of the filter, placed on one row.
struct Pass {
  const float* centre;
  std::array<const float*, kNeighbours.size()> neighbours;
  std::array<float, kNeighbours.size()> weights;
  float inverseEdgeSquared;
  float strength;

  // The range weight is Tukey's biweight. Unlike a Gaussian it needs no exponential, and it reaches 0, so
  // nothing at all leaks across an edge.
  float smoothed(int x) const {
    float pull = 0.0F;
    float weightSum = 1.0F;
    for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
      const float difference = neighbours[i][x] - centre[x];
      const float likeness = 1.0F - difference * difference * inverseEdgeSquared;
      const float weight = likeness > 0.0F ? likeness * likeness * weights[i] : 0.0F;
      pull += weight * difference;
      weightSum += weight;
    }
    return centre[x] + strength * pull / weightSum;
  }
};

/// Row `y` of the first pass, or the nearest row of the frame.
float* smoothedRow(Snr3Scratch& scratch, ImageSize size, int y) {
  const std::size_t slot = std::clamp(y, 0, size.height - 1) % kRingRows;
  return scratch.smoothedRows.data() + slot * wholeCacheLines<float>(size.width);
}

TALOV7_VECTORISED void smoothAlongRow(const Y14* in, int width, Pass pass, PaddedRow<float>& input,
                                      float* __restrict out) {
  std::copy_n(in, width, input.data());
  input.repeatBorder();
  pass.centre = input.data();
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) pass.neighbours[i] = pass.centre + kNeighbours[i];
  for (int x = 0; x < width; ++x) out[x] = pass.smoothed(x);
}

// A result lies between the samples that made it, so it always fits.
TALOV7_VECTORISED void smoothAcrossRows(Snr3Scratch& scratch, ImageSize size, int y, Pass pass,
                                        Y14* __restrict out) {
  pass.centre = smoothedRow(scratch, size, y);
  for (std::size_t i = 0; i < kNeighbours.size(); ++i)
    pass.neighbours[i] = smoothedRow(scratch, size, y + kNeighbours[i]);
  for (int x = 0; x < size.width; ++x) {
    const float roundedUpFromHalf = pass.smoothed(x) + 0.5F;
    out[x] = static_cast<Y14>(static_cast<std::int32_t>(roundedUpFromHalf));
  }
}

}  // namespace

SpatialWeights spatialWeights(float sigma_s) {
  SpatialWeights weights{};
  const double twiceVariance = 2.0 * sigma_s * sigma_s;
  for (int dy = -kTableCentre; dy < kTableSide - kTableCentre; ++dy) {
    for (int dx = -kTableCentre; dx < kTableSide - kTableCentre; ++dx) {
      const int distanceSquared = dx * dx + dy * dy;
      // Also without any spread the centre weighs 1, not 0 / 0.
      weights[tableIndex(dx, dy)] =
          distanceSquared == 0 ? 1.0F : static_cast<float>(std::exp(-distanceSquared / twiceVariance));
    }
  }
  return weights;
}

Snr3Scratch::Snr3Scratch(ImageSize size)
    : input(size.width, kReach), smoothedRows(kRingRows * wholeCacheLines<float>(size.width)) {}

void snr3(std::span<const Y14> in, std::span<Y14> out, const SpatialWeights& weights, ImageSize size,
          Snr3Params params, Snr3Scratch& scratch) {
  if (!(params.sigma > 0 && params.sigma_s > 0 && params.gamma_r > 0 && params.gamma_f > 0) || in.empty()) {
    copySamples(in.data(), out.data(), in.size());
    return;
  }
  const float edge = params.gamma_r * params.sigma;
  Pass along{.inverseEdgeSquared = 1.0F / (edge * edge), .strength = std::min(params.gamma_f, 1.0F)};
  Pass across = along;
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
    along.weights[i] = weights[tableIndex(kNeighbours[i], 0)];
    across.weights[i] = weights[tableIndex(0, kNeighbours[i])];
  }

  int ready = 0;
  for (int y = 0; y < size.height; ++y) {
    for (; ready < std::min<int>(y + kReach + 1, size.height); ++ready) {
      smoothAlongRow(in.data() + static_cast<std::size_t>(ready) * size.width, size.width, along,
                     scratch.input, smoothedRow(scratch, size, ready));
    }
    smoothAcrossRows(scratch, size, y, across, out.data() + static_cast<std::size_t>(y) * size.width);
  }
}

}  // namespace talov7::isp
