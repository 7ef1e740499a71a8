#include "isp/kernels/spatial_noise.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "isp/core/samples.hpp"
#include "platform/intrinsics.hpp"

namespace talov7::isp {
namespace {

constexpr int kTableSide = 8;
constexpr int kTableCentre = 4;
constexpr std::array kNeighbours = {-3, -2, -1, 1, 2, 3};
constexpr int kReach = kNeighbours.back();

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

/// The weight of a pair, as `neighbourWeight` gives it for a spatial weight from 0 to 1: a likeness that is
/// not above 0, NaN too where an edge of 0 meets a difference of 0, is kept as 0, and 0 × 0 × `spatial` is 0.
/// Keeping the likeness, unlike choosing the weight, is one maximum instruction in a vector kernel.
inline float pairWeight(float difference, float inverseEdgeSquared, float spatial) {
  const float likeness = 1.0F - difference * difference * inverseEdgeSquared;
  const float kept = likeness > 0.0F ? likeness : 0.0F;
  return kept * kept * spatial;
}

/// The rows of the weights that pairs of pixels give each other, and of their pulls: each weight times the
/// step from the pair's first pixel to its second. Seen from the second pixel the step is the same one
/// negated, exactly, since rounding is symmetric about 0, and so is its pull: one pair serves both pixels.
struct PairRows {
  float* weights;
  float* pulls;

  PairRows operator+(int x) const { return {weights + x, pulls + x}; }
};

/// Pair x of each distance d holds the samples x of `first` and of the row `d` after it, which may overlap:
/// so one load of `first` serves every distance. Each row of pairs is a parameter of its own, which tells the
/// compiler that none overlaps another.
inline void pairUp(const float* first, const float* afterOne, const float* afterTwo, const float* afterThree,
                   float inverseEdgeSquared, const std::array<float, 3>& spatial,
                   float* __restrict weightsOne, float* __restrict pullsOne, float* __restrict weightsTwo,
                   float* __restrict pullsTwo, float* __restrict weightsThree, float* __restrict pullsThree,
                   int from, int to) {
  for (int x = from; x < to; ++x) {
    const float stepOne = afterOne[x] - first[x];
    const float stepTwo = afterTwo[x] - first[x];
    const float stepThree = afterThree[x] - first[x];
    const float weightOne = pairWeight(stepOne, inverseEdgeSquared, spatial[0]);
    const float weightTwo = pairWeight(stepTwo, inverseEdgeSquared, spatial[1]);
    const float weightThree = pairWeight(stepThree, inverseEdgeSquared, spatial[2]);
    weightsOne[x] = weightOne;
    pullsOne[x] = weightOne * stepOne;
    weightsTwo[x] = weightTwo;
    pullsTwo[x] = weightTwo * stepTwo;
    weightsThree[x] = weightThree;
    pullsThree[x] = weightThree * stepThree;
  }
}

/// One direction of the filter, placed on one row.
struct Pass {
  const float* centre;
  std::array<const float*, kNeighbours.size()> neighbours;
  std::array<float, kNeighbours.size()> weights;
  float inverseEdgeSquared;
  float strength;
  /// Whether each offset has the spatial weight of its opposite, from 0 to 1. Then two pixels give each other
  /// the same weight, since (−d)² = d² exactly, and the pairs hold it, worked out once for both.
  bool paired;
  /// Entry x: the pair of pixel x and its neighbour, which is the pair's first pixel for the offsets below 0.
  std::array<const float*, kNeighbours.size()> pairWeights;
  std::array<const float*, kNeighbours.size()> pairPulls;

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

  /// The same from the pairs. The pull of a neighbour before x is its pair's pull negated, and −a − b is
  /// −(a + b) exactly: so those pulls are summed, and the sum is taken from the first pull after x. Unlike
  /// `smoothed` this sum does not start from 0, which can only change the sign of a pull of 0; and the
  /// centre, which is never −0, drops that sign. With a strength of 1, 1 × pull is pull.
  template <bool kWhole>
  float smoothedByPairs(int x) const {
    float before = pairPulls[0][x];
    for (std::size_t i = 1; i < kReach; ++i) before += pairPulls[i][x];
    float pull = pairPulls[kReach][x] - before;
    for (std::size_t i = kReach + 1; i < kNeighbours.size(); ++i) pull += pairPulls[i][x];
    float weightSum = 1.0F;
    for (std::size_t i = 0; i < kNeighbours.size(); ++i) weightSum += pairWeights[i][x];
    return centre[x] + (kWhole ? pull : strength * pull) / weightSum;
  }

  /// Points the pairs of each offset at the pairs of each distance, which `at` gives for pixel 0.
  template <typename PairsAt>
  void usePairs(PairsAt at) {
    for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
      const PairRows pairs = at(kNeighbours[i]);
      pairWeights[i] = pairs.weights;
      pairPulls[i] = pairs.pulls;
    }
  }

  /// `smoothedByPairs` of each pixel of the row, as `write` takes it.
  template <typename Write>
  void smoothByPairs(int width, Write write) const {
    if (strength == 1.0F) {
      for (int x = 0; x < width; ++x) write(x, smoothedByPairs<true>(x));
    } else {
      for (int x = 0; x < width; ++x) write(x, smoothedByPairs<false>(x));
    }
  }

  /// The spatial weight at `distance`, which the offsets on both sides share.
  float weightAt(int distance) const { return weights[kReach + distance - 1]; }

  /// The pairs from x = `from` to `to` of `first` with the row `after` gives at each distance, into the rows
  /// of pairs that `pairs` gives for it.
  template <typename After, typename Pairs>
  void pairUp(const float* first, After after, Pairs pairs, int from, int to) const {
    static_assert(kReach == 3);
    const PairRows one = pairs(1);
    const PairRows two = pairs(2);
    const PairRows three = pairs(3);
    isp::pairUp(first, after(1), after(2), after(3), inverseEdgeSquared,
                {weightAt(1), weightAt(2), weightAt(3)}, one.weights, one.pulls, two.weights, two.pulls,
                three.weights, three.pulls, from, to);
  }
};

static_assert(kNeighbours[kReach] == 1, "the offsets run from −kReach to kReach without 0");

/// Whether a pass's pixels can share the weights of their pairs: see `Pass::paired`.
bool canPair(const std::array<float, kNeighbours.size()>& weights) {
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const float weight = weights[i];
    if (std::signbit(weight) || !(weight <= 1.0F) ||
        std::bit_cast<std::uint32_t>(weight) != std::bit_cast<std::uint32_t>(weights[weights.size() - 1 - i]))
      return false;
  }
  return true;
}

/// Rows of pairs that the passes keep: of each distance, for the first pass the pairs of one row, for the
/// second the pairs of rows as a ring.
constexpr int kRingPairs = kReach + 1;
constexpr std::size_t kPairRows = kReach * (1 + kRingPairs);
constexpr std::size_t kPairMargin = wholeCacheLines<float>(kReach);

/// The first pass works out its pairs from this pixel on: the 32 bytes before pixel 0 hold those that the
/// first pixels reach back to, and from there every vector of up to eight floats is stored on a boundary of
/// its size, none across two cache lines.
constexpr int kPairsFrom = -8;
static_assert(-kPairsFrom >= kReach && -kPairsFrom <= static_cast<int>(kPairMargin));

/// The widest vector of the kernels written by hand, in floats: they work out whole vectors, also past the
/// end of a row, into the room that this leaves.
constexpr int kLanes = 8;

std::size_t pairStride(int width) {
  return wholeCacheLines<float>(kPairMargin + width + kLanes);
}

PairRows pairRow(Snr3Scratch& scratch, int width, std::size_t row) {
  const std::size_t start = row * pairStride(width);
  return {scratch.pairWeights.data() + start, scratch.pairPulls.data() + start};
}

/// The first pass's pairs of pixels `distance` apart in the row: entry x holds pixel x and x + distance. From
/// `kPairsFrom` on, so that entry x − distance holds pixel x and its neighbour at −distance. Those of `row` 1
/// are of the row after, and take rows of pairs that the second pass uses only later.
PairRows pairsAlong(Snr3Scratch& scratch, int width, int distance, int row = 0) {
  static_assert(kPairRows >= 2 * kReach);
  return pairRow(scratch, width, row * kReach + distance - 1) + static_cast<int>(kPairMargin);
}

/// The second pass's pairs of rows y and y + `distance`.
PairRows pairsAcross(Snr3Scratch& scratch, int width, int distance, int y) {
  const int slot = ((y % kRingPairs) + kRingPairs) % kRingPairs;
  return pairRow(scratch, width, kReach + (distance - 1) * kRingPairs + slot);
}

/// The rows of the first pass, a cache line further apart than they need: the second pass walks down the
/// columns, and rows of a power of two bytes would all fall into the few sets of the cache that their place
/// in a line gives, and push each other out.
std::size_t rowStride(int width) {
  return wholeCacheLines<float>(width) + wholeCacheLines<float>(1);
}

/// Row `y` of the first pass, or the nearest row of the frame.
float* smoothedRow(Snr3Scratch& scratch, ImageSize size, int y) {
  return scratch.smoothedRows.data() + std::clamp(y, 0, size.height - 1) * rowStride(size.width);
}

void smoothAlongRow(const Y14* in, int width, Pass pass, Snr3Scratch& scratch, float* __restrict out) {
  PaddedRow<float>& input = scratch.input;
  std::copy_n(in, width, input.data());
  input.repeatBorder();
  pass.centre = input.data();
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) pass.neighbours[i] = pass.centre + kNeighbours[i];
  if (!pass.paired) {
    for (int x = 0; x < width; ++x) out[x] = pass.smoothed(x);
    return;
  }
  pass.pairUp(
      pass.centre, [&](int distance) { return pass.centre + distance; },
      [&](int distance) { return pairsAlong(scratch, width, distance); }, kPairsFrom, width);
  pass.usePairs(
      [&](int offset) { return pairsAlong(scratch, width, std::abs(offset)) + std::min(offset, 0); });
  pass.smoothByPairs(width, [&](int x, float value) { out[x] = value; });
}

/// Works out the second pass's pairs of row `y` with the rows below it.
void pairRows(Snr3Scratch& scratch, ImageSize size, int y, const Pass& pass) {
  pass.pairUp(
      smoothedRow(scratch, size, y), [&](int distance) { return smoothedRow(scratch, size, y + distance); },
      [&](int distance) { return pairsAcross(scratch, size.width, distance, y); }, 0, size.width);
}

Y14 roundedUpFromHalf(float value) {
  const float raised = value + 0.5F;
  return static_cast<Y14>(static_cast<std::int32_t>(raised));
}

/// The first pass over the whole frame, a row at a time.
TALOV7_VECTORISED void smoothAllAlong(std::span<const Y14> in, ImageSize size, const Pass& along,
                                      Snr3Scratch& scratch) {
  for (int y = 0; y < size.height; ++y) {
    smoothAlongRow(in.data() + static_cast<std::size_t>(y) * size.width, size.width, along, scratch,
                   smoothedRow(scratch, size, y));
  }
}

// A result lies between the samples that made it, so it always fits.
void smoothAcrossRows(Snr3Scratch& scratch, ImageSize size, int y, Pass pass, Y14* __restrict out) {
  pass.centre = smoothedRow(scratch, size, y);
  for (std::size_t i = 0; i < kNeighbours.size(); ++i) {
    pass.neighbours[i] = smoothedRow(scratch, size, y + kNeighbours[i]);
  }
  if (!pass.paired) {
    for (int x = 0; x < size.width; ++x) out[x] = roundedUpFromHalf(pass.smoothed(x));
    return;
  }
  // The pairs with the rows above were made with those rows; above the first, the border repeats.
  for (int above = y == 0 ? -kReach : y; above <= y; ++above) pairRows(scratch, size, above, pass);
  pass.usePairs([&](int offset) {
    return pairsAcross(scratch, size.width, std::abs(offset), y + std::min(offset, 0));
  });
  pass.smoothByPairs(size.width, [&](int x, float value) { out[x] = roundedUpFromHalf(value); });
}

/// The second pass over the whole frame, a row at a time.
TALOV7_VECTORISED void smoothAllRows(Snr3Scratch& scratch, ImageSize size, const Pass& pass, Y14* out) {
  for (int y = 0; y < size.height; ++y) {
    smoothAcrossRows(scratch, size, y, pass, out + static_cast<std::size_t>(y) * size.width);
  }
}

#ifdef TALOV7_WIDTH_KERNELS

/// The weights and the pulls of the pairs of eight pixels of rows `first` and `second`, as `pairUp` gives
/// them. The maximum instruction keeps its first operand only where it is greater, as `pairWeight` does.
TALOV7_AVX2 inline void pairEight(__m256 first, const float* second, __m256 inverseEdgeSquared,
                                  __m256 spatial, __m256& weight, __m256& pull) {
  const __m256 step = _mm256_sub_ps(_mm256_loadu_ps(second), first);
  const __m256 likeness =
      _mm256_sub_ps(_mm256_set1_ps(1.0F), _mm256_mul_ps(_mm256_mul_ps(step, step), inverseEdgeSquared));
  const __m256 kept = _mm256_max_ps(likeness, _mm256_setzero_ps());
  weight = _mm256_mul_ps(_mm256_mul_ps(kept, kept), spatial);
  pull = _mm256_mul_ps(weight, step);
}

/// The second pass down a strip of eight columns from `x`. Walking down the strip, each row's pairs with the
/// rows below are added at once to the sums of those rows, kept in registers: so no pair is stored, and the
/// sums take their terms in the order of `smoothedByPairs`, the pairs with the rows above first. A function
/// of its own, so that its loop is compiled the same whatever the caller holds beside it: inlined with the
/// caller's other path, it came out a tenth slower.
template <bool kWhole>
TALOV7_AVX2 [[gnu::noinline]] void smoothStrip(Snr3Scratch& scratch, ImageSize size, const Pass& pass, int x,
                                               Y14* out) {
  static_assert(kReach == 3);
  const __m256 inverseEdgeSquared = _mm256_set1_ps(pass.inverseEdgeSquared);
  const __m256 spatial[kReach] = {_mm256_set1_ps(pass.weightAt(1)), _mm256_set1_ps(pass.weightAt(2)),
                                  _mm256_set1_ps(pass.weightAt(3))};
  const __m256 strength = _mm256_set1_ps(pass.strength);
  // The weight sums of rows y, y + 1 and y + 2 so far, and the sums of their pulls from the rows above.
  __m256 weightSums[kReach] = {};
  __m256 pullsAbove[kReach] = {};
  // From above the frame, where its first row repeats, so that the first rows find the pairs above them.
  const float* rows[kReach + 1];
  for (int i = 0; i <= kReach; ++i) rows[i] = smoothedRow(scratch, size, i - kReach) + x;
  const std::size_t stride = rowStride(size.width);
  const float* const lastRow = smoothedRow(scratch, size, size.height - 1) + x;
  __m256 centre = _mm256_loadu_ps(rows[0]);
  __m256 weights[kReach];
  __m256 pulls[kReach];
  for (int distance = 1; distance <= kReach; ++distance) {
    pairEight(centre, rows[distance], inverseEdgeSquared, spatial[distance - 1], weights[distance - 1],
              pulls[distance - 1]);
  }
  for (int y = -kReach; y < size.height; ++y) {
    __m256 shift = _mm256_setzero_ps();
    if (y >= 0) {
      __m256 weightSum = weightSums[0];
      for (const __m256 weight : weights) weightSum = _mm256_add_ps(weightSum, weight);
      __m256 pull = _mm256_sub_ps(pulls[0], pullsAbove[0]);
      for (int i = 1; i < kReach; ++i) pull = _mm256_add_ps(pull, pulls[i]);
      if (!kWhole) pull = _mm256_mul_ps(strength, pull);
      shift = _mm256_div_ps(pull, weightSum);
    }
    // Row y + 1 now has all its pairs above it, and row y + 3 starts with its first.
    for (int i = 0; i + 1 < kReach; ++i) {
      weightSums[i] = _mm256_add_ps(weightSums[i + 1], weights[i]);
      pullsAbove[i] = _mm256_add_ps(pullsAbove[i + 1], pulls[i]);
    }
    weightSums[kReach - 1] = _mm256_add_ps(_mm256_set1_ps(1.0F), weights[kReach - 1]);
    pullsAbove[kReach - 1] = pulls[kReach - 1];
    // The next row's pairs, while the division runs.
    for (int i = 0; i < kReach; ++i) rows[i] = rows[i + 1];
    // The row below the last one taken; below the frame, its last row repeats.
    rows[kReach] = rows[kReach - 1] == lastRow ? lastRow : rows[kReach - 1] + stride;
    const __m256 next = _mm256_loadu_ps(rows[0]);
    for (int distance = 1; distance <= kReach; ++distance) {
      pairEight(next, rows[distance], inverseEdgeSquared, spatial[distance - 1], weights[distance - 1],
                pulls[distance - 1]);
    }
    if (y >= 0) {
      const __m256 value = _mm256_add_ps(centre, shift);
      // As `roundedUpFromHalf`: truncated, and then its lower 16 bits.
      const __m256i rounded = _mm256_and_si256(
          _mm256_cvttps_epi32(_mm256_add_ps(value, _mm256_set1_ps(0.5F))), _mm256_set1_epi32(0xFFFF));
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(y) * size.width + x),
          _mm_packus_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1)));
    }
    centre = next;
  }
}

/// In strips of eight columns, the last of which overlaps the one before it where the width is no multiple of
/// eight: a column's results do not depend on the strip.
TALOV7_AVX2 void smoothInStrips(Snr3Scratch& scratch, ImageSize size, const Pass& pass, Y14* out) {
  if (!pass.paired || size.width < kLanes) {
    smoothAllRows(scratch, size, pass, out);
    return;
  }
  for (int x = 0; x < size.width; x += kLanes) {
    const int from = std::min(x, size.width - kLanes);
    pass.strength == 1.0F ? smoothStrip<true>(scratch, size, pass, from, out)
                          : smoothStrip<false>(scratch, size, pass, from, out);
  }
}

void smoothAcross(Snr3Scratch& scratch, ImageSize size, const Pass& pass, Y14* out) {
  byWidth<smoothAllRows, smoothInStrips, smoothInStrips>(scratch, size, pass, out);
}

/// Row `in` in floats, and its border as far as the vectors reach that give pixels of the row: its first
/// pixel repeated from `kPairsFrom`, and its last for a vector after it. Further out only lanes past the row
/// look.
TALOV7_AVX2 void takeRow(const Y14* in, int width, PaddedRow<float>& padded) {
  static_assert(-kPairsFrom <= kLanes && kReach <= kLanes);
  float* const row = padded.data();
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm256_storeu_ps(row + x, _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(samples)));
  }
  for (; x < width; ++x) row[x] = in[x];
  _mm256_storeu_ps(row - kLanes, _mm256_set1_ps(row[0]));
  _mm256_storeu_ps(row + width, _mm256_set1_ps(row[width - 1]));
}

/// A pass's parameters, in every lane.
struct PassInVectors {
  TALOV7_AVX2 explicit PassInVectors(const Pass& pass)
      : inverseEdgeSquared(_mm256_set1_ps(pass.inverseEdgeSquared)), strength(_mm256_set1_ps(pass.strength)) {
    for (int distance = 1; distance <= kReach; ++distance) {
      spatial[distance - 1] = _mm256_set1_ps(pass.weightAt(distance));
    }
  }

  __m256 inverseEdgeSquared;
  __m256 strength;
  __m256 spatial[kReach];
};

/// The pairs of the eight pixels from x with the pixels after them, at each distance, as `pairUp` gives them.
TALOV7_AVX2 inline void pairUpEight(const float* row, int x, const PassInVectors& pass,
                                    const PairRows* pairs) {
  const __m256 first = _mm256_loadu_ps(row + x);
  for (int i = 0; i < kReach; ++i) {
    __m256 weight;
    __m256 pull;
    pairEight(first, row + x + i + 1, pass.inverseEdgeSquared, pass.spatial[i], weight, pull);
    _mm256_storeu_ps(pairs[i].weights + x, weight);
    _mm256_storeu_ps(pairs[i].pulls + x, pull);
  }
}

/// The eight pixels from x as `smoothedByPairs` gives them: the pairs before x from the furthest, then those
/// after it.
template <bool kWhole>
TALOV7_AVX2 inline void smoothEight(const float* row, int x, const PassInVectors& pass, const PairRows* pairs,
                                    float* out) {
  __m256 before = _mm256_loadu_ps(pairs[kReach - 1].pulls + x - kReach);
  __m256 weightSum =
      _mm256_add_ps(_mm256_set1_ps(1.0F), _mm256_loadu_ps(pairs[kReach - 1].weights + x - kReach));
  for (int i = kReach - 2; i >= 0; --i) {
    before = _mm256_add_ps(before, _mm256_loadu_ps(pairs[i].pulls + x - i - 1));
    weightSum = _mm256_add_ps(weightSum, _mm256_loadu_ps(pairs[i].weights + x - i - 1));
  }
  __m256 pull = _mm256_sub_ps(_mm256_loadu_ps(pairs[0].pulls + x), before);
  for (int i = 1; i < kReach; ++i) pull = _mm256_add_ps(pull, _mm256_loadu_ps(pairs[i].pulls + x));
  for (int i = 0; i < kReach; ++i)
    weightSum = _mm256_add_ps(weightSum, _mm256_loadu_ps(pairs[i].weights + x));
  if (!kWhole) pull = _mm256_mul_ps(pass.strength, pull);
  _mm256_storeu_ps(out + x, _mm256_add_ps(_mm256_loadu_ps(row + x), _mm256_div_ps(pull, weightSum)));
}

/// The first pass, a row at a time as `smoothAlongRow` gives it, in whole vectors of eight pixels: the last
/// may run past the row into the room that the scratch leaves there. While it smooths a row it works out the
/// pairs of the next one into rows of pairs of their own, so that the multiplications of the one and the
/// additions of the other share the processor's pipes, and no load waits for a store that is still on its
/// way to the cache.
template <bool kWhole>
TALOV7_AVX2 void smoothRowsInVectors(std::span<const Y14> in, ImageSize size, const Pass& along,
                                     Snr3Scratch& scratch) {
  const int width = size.width;
  const PassInVectors pass(along);
  PairRows pairs[2][kReach];
  for (int distance = 1; distance <= kReach; ++distance) {
    for (int row = 0; row < 2; ++row) pairs[row][distance - 1] = pairsAlong(scratch, width, distance, row);
  }
  PaddedRow<float>* const rows[2] = {&scratch.input, &scratch.nextInput};
  takeRow(in.data(), width, *rows[0]);
  for (int x = kPairsFrom; x < width; x += kLanes) pairUpEight(rows[0]->data(), x, pass, pairs[0]);
  for (int y = 0; y < size.height; ++y) {
    const int now = y % 2;
    const int next = 1 - now;
    const float* const row = rows[now]->data();
    float* const out = smoothedRow(scratch, size, y);
    if (y + 1 == size.height) {
      for (int x = 0; x < width; x += kLanes) smoothEight<kWhole>(row, x, pass, pairs[now], out);
      break;
    }
    takeRow(in.data() + static_cast<std::size_t>(y + 1) * width, width, *rows[next]);
    const float* const nextRow = rows[next]->data();
    // The pairs of the next row from `kPairsFrom`, one vector ahead of the pixels of this one.
    int x = 0;
    for (; x < width; x += kLanes) {
      pairUpEight(nextRow, x + kPairsFrom, pass, pairs[next]);
      smoothEight<kWhole>(row, x, pass, pairs[now], out);
    }
    pairUpEight(nextRow, x + kPairsFrom, pass, pairs[next]);
  }
}

/// The first pass over the whole frame in vectors, where the pixels share their pairs.
TALOV7_AVX2 void smoothAllAlongInVectors(std::span<const Y14> in, ImageSize size, const Pass& along,
                                         Snr3Scratch& scratch) {
  if (!along.paired) {
    smoothAllAlong(in, size, along, scratch);
    return;
  }
  along.strength == 1.0F ? smoothRowsInVectors<true>(in, size, along, scratch)
                         : smoothRowsInVectors<false>(in, size, along, scratch);
}

void smoothAlong(std::span<const Y14> in, ImageSize size, const Pass& along, Snr3Scratch& scratch) {
  byWidth<smoothAllAlong, smoothAllAlongInVectors, smoothAllAlongInVectors>(in, size, along, scratch);
}

#else

void smoothAcross(Snr3Scratch& scratch, ImageSize size, const Pass& pass, Y14* out) {
  vectorised<smoothAllRows>(scratch, size, pass, out);
}

void smoothAlong(std::span<const Y14> in, ImageSize size, const Pass& along, Snr3Scratch& scratch) {
  vectorised<smoothAllAlong>(in, size, along, scratch);
}

#endif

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

// The input rows have room past their end for the whole vectors of their last pixels and their neighbours.
Snr3Scratch::Snr3Scratch(ImageSize size)
    : input(size.width, kReach + kLanes),
      nextInput(size.width, kReach + kLanes),
      smoothedRows(size.height * rowStride(size.width)),
      pairWeights(kPairRows * pairStride(size.width)),
      pairPulls(kPairRows * pairStride(size.width)) {}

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
  along.paired = canPair(along.weights);
  across.paired = canPair(across.weights);

  // The first pass is done before the second, so `out` may be `in`.
  smoothAlong(in, size, along, scratch);
  smoothAcross(scratch, size, across, out.data());
}

}  // namespace talov7::isp
