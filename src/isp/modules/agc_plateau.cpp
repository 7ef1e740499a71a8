// Versions 0 and 1 of the tone mapping: histogram equalisation with clipped bins.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "isp/core/fused.hpp"
#include "isp/core/state_lock.hpp"
#include "isp/modules/agc.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

static_assert(kLastMaplistBytes >= kY14Levels * sizeof(std::uint32_t));

constexpr int kLowCutShift = 16;

/// A frame's histogram, which then becomes its clipped cumulative histogram. The `StateLock` guards it.
alignas(64) std::uint32_t bins[kY14Levels];

/// The histogram of every second sample, which `get_histogram` adds to that of the others: two samples of one
/// level in a row, as most are, then need not wait for each other's count. It is all zeros between counts, as
/// the adding leaves it, so no count has to clear it first. The `StateLock` guards it.
alignas(64) std::uint32_t secondBins[kY14Levels];

/// Counts the samples in turn into `histogram` and `secondBins`, each in the bin that `binOf` gives it.
template <typename BinOf>
void countInTurn(std::span<const Y14> image, std::uint32_t* histogram, BinOf binOf) {
  std::size_t i = 0;
  for (; i + 1 < image.size(); i += 2) {
    ++histogram[binOf(image[i])];
    ++secondBins[binOf(image[i + 1])];
  }
  if (i < image.size()) ++histogram[binOf(image[i])];
}

/// Counts the samples of an image into a histogram and gives the highest, which the mapping needs too.
TALOV7_VECTORISED Y14 countLevels(std::span<const Y14> image, std::uint32_t* histogram) {
  std::fill_n(histogram, kY14Levels, 0);
  // Most images have no sample above 14 bits, and then the count can do without clamping each one, which
  // costs more than a first look for the highest. The lowest comes with it, and only the levels from there to
  // the highest have counts to add up.
  Y14 lowest = UINT16_MAX;
  Y14 highest = 0;
  for (const Y14 sample : image) {
    lowest = std::min(lowest, sample);
    highest = std::max(highest, sample);
  }
  if (highest <= kY14Max) {
    countInTurn(image, histogram, [](Y14 sample) { return sample; });
  } else {
    countInTurn(image, histogram, [](Y14 sample) { return clampY14(sample); });
  }
  for (std::size_t level = clampY14(lowest); level <= clampY14(highest); ++level) {
    histogram[level] += secondBins[level];
    secondBins[level] = 0;
  }
  return highest;
}

Y14 countUnderLock(std::span<const Y14> image, std::uint32_t* histogram) {
  const StateLock lock;
  const Y14 highest = vectorised<countLevels>(image, histogram);
  histogram[kY14Max] = 0;
  return highest;
}

/// The input levels between which a frame's histogram counts.
struct Cuts {
  std::uint16_t low;
  std::uint16_t high;

  std::uint32_t levels() const { return std::uint32_t{high} - low + 1; }
};

std::uint32_t shareOf(std::size_t pixels, float ratio) {
  return truncateTo<std::uint32_t>(ratio * static_cast<float>(pixels));
}

/// Fills `bins` and finds the cuts; nothing when they cross, as they do on an image of one level. Notes the
/// image's highest sample for the mapping.
std::optional<Cuts> measure(Job job, float lowDiscardRatio, float highDiscardRatio, Y14& highest) {
  const std::span<const Y14> image = job.input();
  const auto pixels = static_cast<std::uint32_t>(image.size());
  highest = countUnderLock(image, bins);
  const std::uint32_t kept = pixels - shareOf(pixels, highDiscardRatio);
  std::size_t stop = firstBinAbove(bins, kept);
  // A low cut of 0 stands for none, so bin 1 takes the place of bin 0.
  const std::size_t start = std::max<std::size_t>(firstBinAbove(bins, shareOf(pixels, lowDiscardRatio)), 1);
  // Saturated pixels are in no bin. When there are more than may be discarded, the cut lies just below them.
  if (start < kY14Levels && kept < pixels) stop = std::min<std::size_t>(stop, kY14Max);

  Cuts cuts = {0, 0};
  if (start <= stop && start < kY14Levels) cuts.low = static_cast<std::uint16_t>(start);
  if (stop < kY14Levels) cuts.high = static_cast<std::uint16_t>(stop > 0 ? stop - 1 : kY14Max);
  if (cuts.low <= cuts.high) return cuts;
  fail({"error source image", job.step()});
  return std::nullopt;
}

template <typename Entry>
void mapImage(Job job, Y14 highest, Levels<const Entry> curve) {
  for (std::size_t overLimit = lookUp(job.input(), highest, curve, job.output().data()); overLimit > 0;
       --overLimit) {
    fail({"*input_data over limit", job.step()});
  }
}

template <bool kFused>
TALOV7_VECTORISED void blendCurve1With(const agc_priv_handle_1_t& params, Cuts cuts,
                                       Levels<std::uint16_t> curve) {
  const std::uint32_t total = bins[kY14Max];
  if (total == 0) return;
  const std::uint32_t range = std::min<std::uint32_t>(params.rangeGain * cuts.levels(), kY14Max);
  const auto offset = truncateTo<std::uint32_t>(params.offsetRatio * static_cast<float>(kY14Max - range));
  for (std::size_t i = 0; i < kY14Levels; ++i) {
    const std::uint32_t level = bins[i] * range / total + offset;
    const auto fresh = static_cast<float>(level);
    const float blend = fusedMultiplyAdd<kFused>(params.alphaRatio, static_cast<float>(curve[i]),
                                                 (1 - params.alphaRatio) * fresh);
    curve[i] = static_cast<std::uint16_t>(truncateTo<std::int32_t>(blend));
  }
}

/// Where a table holds its first value, from level 0 on, and its last value, up to the top level.
struct FlatEnds {
  std::size_t firstEnd;   ///< The first level whose entry differs from that of level 0.
  std::size_t lastBegin;  ///< The level from which on every entry is that of the top level.
};

/// Whether a block of a table holds nothing but `value`. It has no early exit, so that it vectorises.
bool allEqual(const std::uint32_t* block, std::size_t count, std::uint32_t value) {
  std::uint32_t differences = 0;
  for (std::size_t i = 0; i < count; ++i) differences |= block[i] ^ value;
  return differences == 0;
}

FlatEnds flatEndsOf(Levels<const std::uint32_t> table) {
  constexpr std::size_t kBlock = 64;
  const std::uint32_t first = table[0];
  const std::uint32_t last = table[kY14Max];
  std::size_t firstEnd = 0;
  while (firstEnd < kY14Levels && allEqual(&table[firstEnd], kBlock, first)) firstEnd += kBlock;
  while (firstEnd < kY14Levels && table[firstEnd] == first) ++firstEnd;
  std::size_t lastBegin = kY14Levels;
  while (lastBegin >= firstEnd + kBlock && allEqual(&table[lastBegin - kBlock], kBlock, last))
    lastBegin -= kBlock;
  while (lastBegin > firstEnd && table[lastBegin - 1] == last) --lastBegin;
  return {firstEnd, lastBegin};
}

TALOV7_VECTORISED void blendCurve2(Levels<const std::uint32_t> cumulative, const agc_priv_handle_2_t params,
                                   Cuts cuts, Levels<std::uint32_t> curve) {
  const double total = cumulative[kY14Max];
  if (total == 0) return;
  const float span = (params.mapuplimit - params.maplowlimit) * kY14Max;
  const std::uint32_t wanted = params.rangeGain * cuts.levels();
  const std::uint32_t range = span < static_cast<float>(wanted) ? truncateTo<std::uint32_t>(span) : wanted;
  const auto spare = truncateTo<std::uint32_t>(params.offsetRatio * (span - static_cast<float>(range)));
  const float base = params.maplowlimit * kY14Max + static_cast<float>(spare);
  // The fresh curve's share of a level's blend.
  const auto freshShare = [&](auto count) {
    // Vectors have no integer division. The product has 46 bits, so double precision gives the same quotient.
    const double rise = std::trunc(static_cast<double>(count) * static_cast<double>(range) / total);
    return (1 - params.alphaRatio) * std::max(std::trunc(base + static_cast<float>(rise)), 0.0F);
  };
  const auto blend = [&](std::size_t i, float share, auto asNumber) {
    curve[i] = truncateTo<std::uint32_t>(params.alphaRatio * static_cast<float>(asNumber(curve[i])) + share);
  };
  // Below the low cut and from the high cut on, the counts stay the same, and so does the fresh curve's
  // share: it is worked out once for each end, by the same arithmetic on the same count, and only the levels
  // between the ends need a division.
  const FlatEnds ends = flatEndsOf(cumulative);
  const float firstShare = freshShare(cumulative[0]);
  const float lastShare = freshShare(cumulative[kY14Max]);
  const auto blendAll = [&](auto asNumber) {
    for (std::size_t i = 0; i < ends.firstEnd; ++i) blend(i, firstShare, asNumber);
    for (std::size_t i = ends.firstEnd; i < ends.lastBegin; ++i) {
      blend(i, freshShare(asNumber(cumulative[i])), asNumber);
    }
    for (std::size_t i = ends.lastBegin; i < kY14Levels; ++i) blend(i, lastShare, asNumber);
  };
  // Vectors before AVX-512 convert only signed integers, which serve as well while the counts between the
  // ends and the curve fit.
  std::uint32_t highest = 0;
  for (std::size_t i = 0; i < kY14Levels; ++i) highest = std::max(highest, curve[i]);
  for (std::size_t i = ends.firstEnd; i < ends.lastBegin; ++i) highest = std::max(highest, cumulative[i]);
  if (highest <= INT32_MAX) {
    blendAll([](std::uint32_t value) { return static_cast<std::int32_t>(value); });
  } else {
    blendAll([](std::uint32_t value) { return value; });
  }
}

/// Only the bins between the cuts count, and none of them when the cuts meet.
void accumulateBetween(Cuts cuts, std::uint32_t minStep, std::uint32_t maxStep) {
  std::uint32_t sum = 0;
  if (cuts.low < cuts.high) {
    for (std::size_t i = cuts.low; i <= cuts.high; ++i) {
      bins[i] = sum += bins[i] > maxStep ? maxStep : std::max(bins[i], minStep);
    }
  }
  std::fill(bins, bins + cuts.low, 0);
  std::fill(bins + cuts.high, std::end(bins), sum);
}

}  // namespace

int get_histogram(const std::uint16_t* input, std::uint32_t count, std::uint32_t* histogram) {
  if (input == nullptr || histogram == nullptr) return fail("data is null");
  countUnderLock(std::span<const Y14>(input, count), histogram);
  return kOk;
}

int agc2_get_map(const std::uint32_t* cumulative, const agc_priv_handle_2_t* params, std::uint32_t cuts,
                 std::uint32_t* curve) {
  if (cumulative == nullptr || params == nullptr || curve == nullptr) return fail("data is null");
  const StateLock lock;
  vectorised<blendCurve2>(
      levelsAt(cumulative), *params,
      Cuts{.low = static_cast<std::uint16_t>(cuts >> kLowCutShift), .high = static_cast<std::uint16_t>(cuts)},
      levelsAt(curve));
  return kOk;
}

bool agc1_process(Job job) {
  const auto& params = job.params<agc_priv_handle_1_t>();
  auto* curve = static_cast<std::uint16_t*>(job.common().last_maplist);
  if (curve == nullptr) {
    fail({"data is null", job.step()});
    return false;
  }
  kAgc.debug({"agc_input_data[100]=%d", job.step()}, probe(job.input()));
  Y14 highest = 0;
  const std::optional<Cuts> cuts = measure(job, params.discardRatio, params.discardRatio, highest);
  if (!cuts) return false;
  kAgc.debug({"get_limit %d,%d", job.step()}, cuts->high, cuts->low);

  const std::uint32_t step = shareOf(job.size().count(), params.stepThdRatio);
  std::uint32_t sum = 0;
  for (std::uint32_t& bin : bins) bin = sum += std::min(bin, step);
  vectorisedFused<blendCurve1With<false>, blendCurve1With<true>>(params, *cuts, levelsAt(curve));
  mapImage<std::uint16_t>(job, highest, levelsAt(curve));
  return true;
}

bool agc2_process(Job job) {
  const auto& params = job.params<agc_priv_handle_2_t>();
  auto* curve = static_cast<std::uint32_t*>(job.common().last_maplist);
  if (curve == nullptr) {
    fail({"data is null", job.step()});
    fail({"agc_param = %p,last_maplist=%p,input_data=%p,output_data=%p", job.step()}, &params, curve,
         job.input().data(), job.output().data());
    return false;
  }
  Y14 highest = 0;
  const std::optional<Cuts> cuts = measure(job, params.lowDiscardRatio, params.highDiscardRatio, highest);
  if (!cuts) return false;

  const std::uint32_t maxStep = shareOf(job.size().count(), params.maxStepThdRatio);
  const std::uint32_t minStep = shareOf(job.size().count(), params.minStepThdRatio);
  kAgc.debug({"maxStepThreshold = %d", job.step()}, maxStep);
  kAgc.debug({"minStepThreshold = %d", job.step()}, minStep);
  accumulateBetween(*cuts, minStep, maxStep);
  vectorised<blendCurve2>(levelsAt(bins), params, *cuts, levelsAt(curve));
  mapImage<std::uint32_t>(job, highest, levelsAt(curve));
  return true;
}

}  // namespace talov7::isp
