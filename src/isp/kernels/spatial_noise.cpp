#include "isp/kernels/spatial_noise.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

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

/// A neighbour's weight: its spatial weight times the range weight of its difference. The range weight is
/// Tukey's biweight. Unlike a Gaussian it needs no exponential, and it reaches 0, so nothing at all leaks
/// across an edge.
inline float neighbourWeight(float difference, float inverseEdgeSquared, float spatial) {
  const float likeness = 1.0F - difference * difference * inverseEdgeSquared;
  return likeness > 0.0F ? likeness * likeness * spatial : 0.0F;
}

/// Entry x of `pairs` is the weight that the samples x of `first` and of `second` give each other.
inline void pairWeights(const float* first, const float* second, float inverseEdgeSquared, float spatial,
                        float* __restrict pairs, int from, int to) {
  for (int x = from; x < to; ++x)
    pairs[x] = neighbourWeight(second[x] - first[x], inverseEdgeSquared, spatial);
}

/// One direction of the filter, placed on one row.
struct Pass {
  const float* centre;
  std::array<const float*, kNeighbours.size()> neighbours;
  std::array<float, kNeighbours.size()> weights;
  float inverseEdgeSquared;
  float strength;
  /// Whether each offset has the spatial weight of its opposite. Then two pixels give each other the same
  /// weight, since (−d)² = d² exactly, and `pairs` holds it, worked out once for both.
  bool symmetric;
  std::array<const float*, kNeighbours.size()> pairs;  ///< Entry x: the weight of pixel x's neighbour.

  float smoothed(int x) const {
    float pull = 0.0F;
    float weightSum = 1.0F;
    for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
      const float difference = neighbours[i][x] - centre[x];
      const float weight = neighbourWeight(difference, inverseEdgeSquared, weights[i]);
      pull += weight * difference;
      weightSum += weight;
    }
    return centre[x] + strength * pull / weightSum;
  }

  /// The same from the weights in `pairs`.
  float smoothedByPairs(int x) const {
    float pull = 0.0F;
    float weightSum = 1.0F;
    for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
      const float weight = pairs[i][x];
      pull += weight * (neighbours[i][x] - centre[x]);
      weightSum += weight;
    }
    return centre[x] + strength * pull / weightSum;
  }

  /// The spatial weight at `distance`, which the offsets on both sides share.
  float weightAt(int distance) const { return weights[kReach + distance - 1]; }
};

static_assert(kNeighbours[kReach] == 1, "the offsets run from −kReach to kReach without 0");

bool isSymmetric(const std::array<float, kNeighbours.size()>& weights) {
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(weights[i]) !=
        std::bit_cast<std::uint32_t>(weights[weights.size() - 1 - i]))
      return false;
  }
  return true;
}

/// Rows of pair weights that the passes keep: of each distance, for the first pass the pairs of one row, for
/// the second the pairs of rows as a ring.
constexpr int kRingPairs = kReach + 1;
constexpr std::size_t kPairRows = kReach * (1 + kRingPairs);
constexpr std::size_t kPairMargin = wholeCacheLines<float>(kReach);

std::size_t pairStride(int width) {
  return wholeCacheLines<float>(kPairMargin + width + kReach);
}

/// The first pass's pairs of pixels `distance` apart in the row: entry x holds pixel x and x + distance. From
/// −`kReach` on, so that entry x − distance holds pixel x and its neighbour at −distance.
float* pairsAlong(Snr3Scratch& scratch, int width, int distance) {
  return scratch.pairWeights.data() + (distance - 1) * pairStride(width) + kPairMargin;
}

/// The second pass's pairs of rows y and y + `distance`.
float* pairsAcross(Snr3Scratch& scratch, int width, int distance, int y) {
  const int slot = ((y % kRingPairs) + kRingPairs) % kRingPairs;
  return scratch.pairWeights.data() + (kReach + (distance - 1) * kRingPairs + slot) * pairStride(width);
}

/// Row `y` of the first pass, or the nearest row of the frame.
float* smoothedRow(Snr3Scratch& scratch, ImageSize size, int y) {
  const std::size_t slot = std::clamp(y, 0, size.height - 1) % kRingRows;
  return scratch.smoothedRows.data() + slot * wholeCacheLines<float>(size.width);
}

TALOV7_VECTORISED void smoothAlongRow(const Y14* in, int width, Pass pass, Snr3Scratch& scratch,
                                      float* __restrict out) {
  PaddedRow<float>& input = scratch.input;
  std::copy_n(in, width, input.data());
  input.repeatBorder();
  pass.centre = input.data();
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) pass.neighbours[i] = pass.centre + kNeighbours[i];
  if (!pass.symmetric) {
    for (int x = 0; x < width; ++x) out[x] = pass.smoothed(x);
    return;
  }
  for (int distance = 1; distance <= kReach; ++distance) {
    pairWeights(pass.centre, pass.centre + distance, pass.inverseEdgeSquared, pass.weightAt(distance),
                pairsAlong(scratch, width, distance), -kReach, width);
  }
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
    const int offset = kNeighbours[i];
    pass.pairs[i] = pairsAlong(scratch, width, std::abs(offset)) + std::min(offset, 0);
  }
  for (int x = 0; x < width; ++x) out[x] = pass.smoothedByPairs(x);
}

/// Works out the second pass's weights of the pairs of row `y` with the rows below it.
void pairRows(Snr3Scratch& scratch, ImageSize size, int y, const Pass& pass) {
  for (int distance = 1; distance <= kReach; ++distance) {
    pairWeights(smoothedRow(scratch, size, y), smoothedRow(scratch, size, y + distance),
                pass.inverseEdgeSquared, pass.weightAt(distance),
                pairsAcross(scratch, size.width, distance, y), 0, size.width);
  }
}

Y14 roundedUpFromHalf(float value) {
  const float raised = value + 0.5F;
  return static_cast<Y14>(static_cast<std::int32_t>(raised));
}

// A result lies between the samples that made it, so it always fits.
TALOV7_VECTORISED void smoothAcrossRows(Snr3Scratch& scratch, ImageSize size, int y, Pass pass,
                                        Y14* __restrict out) {
  pass.centre = smoothedRow(scratch, size, y);
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
    pass.neighbours[i] = smoothedRow(scratch, size, y + kNeighbours[i]);
  }
  if (!pass.symmetric) {
    for (int x = 0; x < size.width; ++x) out[x] = roundedUpFromHalf(pass.smoothed(x));
    return;
  }
  // The pairs with the rows above were made with those rows; above the first, the border repeats.
  for (int above = y == 0 ? -kReach : y; above <= y; ++above) pairRows(scratch, size, above, pass);
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
    const int offset = kNeighbours[i];
    pass.pairs[i] = pairsAcross(scratch, size.width, std::abs(offset), y + std::min(offset, 0));
  }
  for (int x = 0; x < size.width; ++x) out[x] = roundedUpFromHalf(pass.smoothedByPairs(x));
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
    : input(size.width, kReach),
      smoothedRows(kRingRows * wholeCacheLines<float>(size.width)),
      pairWeights(kPairRows * pairStride(size.width)) {}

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
  along.symmetric = isSymmetric(along.weights);
  across.symmetric = isSymmetric(across.weights);

  int ready = 0;
  for (int y = 0; y < size.height; ++y) {
    for (; ready < std::min<int>(y + kReach + 1, size.height); ++ready) {
      smoothAlongRow(in.data() + static_cast<std::size_t>(ready) * size.width, size.width, along, scratch,
                     smoothedRow(scratch, size, ready));
    }
    smoothAcrossRows(scratch, size, y, across, out.data() + static_cast<std::size_t>(y) * size.width);
  }
}

}  // namespace talov7::isp
