#include "isp/kernels/temporal_noise.hpp"

#include <array>
#include <bit>
#include <numeric>
#include <utility>

#include "isp/kernels/exact_mean.hpp"
#include "platform/intrinsics.hpp"

namespace talov7::isp {
namespace {

/// Adds a group of taps to `sums`, or with `kFresh` starts them with it. With `kUnit` the taps all weigh 1.
template <bool kFresh, bool kUnit, typename Samples, std::size_t kCount>
void addGroup(const Samples& samples, const std::array<std::uint32_t, kCount>& weights,
              std::uint32_t* __restrict sums, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t sum = kFresh ? 0U : sums[x];
    for (std::size_t i = 0; i < kCount; ++i) sum += kUnit ? samples[i][x] : weights[i] * samples[i][x];
    sums[x] = sum;
  }
}

/// Taps that all weigh 1, as in a box window, are only added: that spares the vector multiplications. While
/// `fresh`, the sums hold nothing yet: the first group writes them instead of clearing and adding to them.
template <std::size_t kCount, typename Tap, typename Source>
void addTaps(std::span<const Tap>& taps, Source source, std::uint32_t* sums, int width, bool& fresh) {
  for (; taps.size() >= kCount; taps = taps.subspan(kCount)) {
    std::array<decltype(source(0)), kCount> samples{};
    std::array<std::uint32_t, kCount> weights{};
    bool unit = true;
    for (std::size_t i = 0; i < kCount; ++i) {
      samples[i] = source(taps[i].offset);
      weights[i] = taps[i].weight;
      unit = unit && weights[i] == 1;
    }
    if (fresh) {
      unit ? addGroup<true, true>(samples, weights, sums, width)
           : addGroup<true, false>(samples, weights, sums, width);
    } else {
      unit ? addGroup<false, true>(samples, weights, sums, width)
           : addGroup<false, false>(samples, weights, sums, width);
    }
    fresh = false;
  }
}

/// Adds the weighted samples that `source` finds at each tap's offset, or with `fresh` starts the sums with
/// them. Taking several taps at a time spares most loads and stores of the sums.
template <typename Tap, typename Source>
void addAllTaps(std::span<const Tap> taps, Source source, std::uint32_t* sums, int width, bool fresh) {
  addTaps<5>(taps, source, sums, width, fresh);
  addTaps<3>(taps, source, sums, width, fresh);
  addTaps<1>(taps, source, sums, width, fresh);
  if (fresh) std::fill_n(sums, width, 0U);
}

/// The means of a group of `kCount` taps straight from their samples, with no row of sums between them.
template <bool kUnit, typename Samples, std::size_t kCount, typename Mean>
void meansOfGroup(const Samples& samples, const std::array<std::uint32_t, kCount>& weights, Mean mean,
                  Y14* __restrict means, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kCount; ++i) sum += kUnit ? samples[i][x] : weights[i] * samples[i][x];
    means[x] = mean(sum);
  }
}

template <std::size_t kCount, typename Tap, typename Mean>
void meansOfTaps(std::span<const Tap> taps, const std::uint32_t* columnSums, Mean mean, Y14* means,
                 int width) {
  std::array<const std::uint32_t*, kCount> samples{};
  std::array<std::uint32_t, kCount> weights{};
  bool unit = true;
  for (std::size_t i = 0; i < kCount; ++i) {
    samples[i] = columnSums + taps[i].offset;
    weights[i] = taps[i].weight;
    unit = unit && weights[i] == 1;
  }
  unit ? meansOfGroup<true>(samples, weights, mean, means, width)
       : meansOfGroup<false>(samples, weights, mean, means, width);
}

/// Whether `meansOfTaps` takes a window's means from its column sums: a window of one term with as many taps
/// along as one group holds.
template <typename Term>
bool meansFromColumns(const std::vector<Term>& terms) {
  return terms.size() == 1 && (terms[0].along.size() == 3 || terms[0].along.size() == 5);
}

struct RowWithMeans {
  const Y14* value;
  const Y14* small;
  const Y14* big;

  PixelWithMeans operator[](int x) const { return {value[x], small[x], big[x]}; }
  RowWithMeans from(int x) const { return {value + x, small + x, big + x}; }
};

/// Works each ramp out. Inlined, it is built for its caller's width, also where the ramps are too long for
/// the tables.
[[gnu::always_inline]] inline void blendRowByRamps(RowWithMeans current, RowWithMeans last,
                                                   const Temporal_pixel_correction& curves,
                                                   Y14* __restrict out, int width) {
  for (int x = 0; x < width; ++x) {
    const PixelWithMeans now = current[x];
    const PixelWithMeans before = last[x];
    out[x] =
        blendPixel(lowCoefficient(curves, now, before), highCoefficient(curves, now, before), now, before);
  }
}

/// A ramp's coefficient for every change, when its upper end lies less than `kEntries` counts above its lower
/// end: the change less the ramp's lower end, clamped to the table, picks it. A vector register holds the
/// table, so that a permute replaces the division and the two choices of `iirCoefficient`.
struct RampTable {
  static constexpr int kEntries = 16;

  std::int32_t lower;
  alignas(64) std::array<float, kEntries> coefficients;
  /// The first half of the entries, each at the place that the low three bits of its change pick, which are
  /// all that a permute of eight reads: so a change bounded to the first half picks its entry as it is.
  alignas(32) std::array<float, kEntries / 2> turned;
};

/// The tables of the four ramps of the pixel step; usable when they are all short enough, `halves` when they
/// all fit in their first halves, and `shares` when every coefficient is a share from 0 to 1.
struct RampTables {
  explicit RampTables(const Temporal_pixel_correction& curves)
      : usable(allFit(curves, RampTable::kEntries)),
        halves(allFit(curves, RampTable::kEntries / 2)),
        lowBig(tableOf(curves.low_frequency_component_big_matrix_delta_iir_coef)),
        lowSmall(tableOf(curves.low_frequency_component_small_matrix_delta_iir_coef)),
        highDetail(tableOf(curves.high_frequency_component_pixel_delta_delta_iir_coef)),
        highSmall(tableOf(curves.high_frequency_component_small_matrix_delta_iir_coef)),
        shares(sharesOnly(lowBig) && sharesOnly(lowSmall) && sharesOnly(highDetail) &&
               sharesOnly(highSmall)) {}

  // Every change up to the lower end has `kmax`, the lower end's entry. Above it each change has its own
  // entry, and the last one lies at or beyond the upper end, so that it and every greater change have `kmin`.
  static bool fits(const IIR_COEF& curve, int entries) {
    return std::int32_t{curve.delta_max} <= std::int32_t{curve.delta_min} + entries - 1;
  }

  static bool allFit(const Temporal_pixel_correction& curves, int entries) {
    return fits(curves.low_frequency_component_big_matrix_delta_iir_coef, entries) &&
           fits(curves.low_frequency_component_small_matrix_delta_iir_coef, entries) &&
           fits(curves.high_frequency_component_pixel_delta_delta_iir_coef, entries) &&
           fits(curves.high_frequency_component_small_matrix_delta_iir_coef, entries);
  }

  static RampTable tableOf(const IIR_COEF& curve) {
    RampTable table{.lower = curve.delta_min, .coefficients = {}, .turned = {}};
    for (int i = 0; i < RampTable::kEntries; ++i)
      table.coefficients[i] = iirCoefficient(curve, table.lower + i);
    for (int i = 0; i < RampTable::kEntries / 2; ++i)
      table.turned[(table.lower + i) % (RampTable::kEntries / 2)] = table.coefficients[i];
    return table;
  }

  static bool sharesOnly(const RampTable& table) {
    return std::all_of(table.coefficients.begin(), table.coefficients.end(),
                       [](float coefficient) { return coefficient >= 0.0F && coefficient <= 1.0F; });
  }

  bool usable;
  bool halves;
  RampTable lowBig;
  RampTable lowSmall;
  RampTable highDetail;
  RampTable highSmall;
  bool shares;
};

/// Blends a row of pixels with the row before them.
using RowBlend = void (*)(RowWithMeans current, RowWithMeans last, const Temporal_pixel_correction& curves,
                          const RampTables& tables, Y14* __restrict out, int width);

/// The portable kernels have no permute of a table: they work each ramp out.
void blendRowPlain(RowWithMeans current, RowWithMeans last, const Temporal_pixel_correction& curves,
                   const RampTables&, Y14* __restrict out, int width) {
  blendRowByRamps(current, last, curves, out, width);
}

#ifdef TALOV7_WIDTH_KERNELS

/// Works out the coefficients of as many of `count` pixels as fill whole vectors, and says how many.
using VectorCoefficients = int (*)(RowWithMeans now, RowWithMeans before, const RampTables& tables,
                                   float* low, float* high, int count);

/// Takes the coefficients of each chunk of a row, then blends it. Inlined, it is built for its caller's
/// width.
[[gnu::always_inline]] inline void blendRowByChunks(RowWithMeans current, RowWithMeans last,
                                                    const Temporal_pixel_correction& curves,
                                                    const RampTables& tables, Y14* __restrict out, int width,
                                                    VectorCoefficients vectors) {
  constexpr int kChunk = 64;
  for (int start = 0; start < width; start += kChunk) {
    const int count = std::min(kChunk, width - start);
    alignas(64) std::array<float, kChunk> low;
    alignas(64) std::array<float, kChunk> high;
    const RowWithMeans now = current.from(start);
    const RowWithMeans before = last.from(start);
    for (int x = vectors(now, before, tables, low.data(), high.data(), count); x < count; ++x) {
      low[x] = lowCoefficient(curves, now[x], before[x]);
      high[x] = highCoefficient(curves, now[x], before[x]);
    }
    for (int x = 0; x < count; ++x) out[start + x] = blendPixel(low[x], high[x], now[x], before[x]);
  }
}

TALOV7_AVX2 inline __m256i eightSamples(const Y14* row) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
}

/// With `kHalf`, every table fits in the first of its two vectors.
template <bool kHalf>
TALOV7_AVX2 inline __m256 lookUp(const RampTable& table, __m256i change) {
  constexpr int kLast = kHalf ? RampTable::kEntries / 2 - 1 : RampTable::kEntries - 1;
  if constexpr (kHalf) {
    const __m256i bounded = _mm256_min_epi32(_mm256_max_epi32(change, _mm256_set1_epi32(table.lower)),
                                             _mm256_set1_epi32(table.lower + kLast));
    return _mm256_permutevar8x32_ps(_mm256_load_ps(table.turned.data()), bounded);
  }
  const __m256i entry = _mm256_min_epi32(
      _mm256_max_epi32(_mm256_sub_epi32(change, _mm256_set1_epi32(table.lower)), _mm256_setzero_si256()),
      _mm256_set1_epi32(kLast));
  const __m256 first = _mm256_permutevar8x32_ps(_mm256_load_ps(table.coefficients.data()), entry);
  const __m256 second = _mm256_permutevar8x32_ps(_mm256_load_ps(table.coefficients.data() + 8), entry);
  const __m256i inSecond = _mm256_cmpgt_epi32(entry, _mm256_set1_epi32(7));
  return _mm256_blendv_ps(first, second, _mm256_castsi256_ps(inSecond));
}

/// `truncateBlend` of `share * before + (1 - share) * now`, in the same order. The maximum and the minimum
/// instructions choose as its comparisons do, NaN included, where the compiler would choose after converting.
/// With `kShares`, every share lies from 0 to 1: a blend of samples then lies between them, far within the
/// bounds, and needs no choice.
template <bool kShares>
TALOV7_AVX2 inline __m256i blendEight(__m256 share, __m256i before, __m256i now) {
  const __m256 blend =
      _mm256_add_ps(_mm256_mul_ps(share, _mm256_cvtepi32_ps(before)),
                    _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0F), share), _mm256_cvtepi32_ps(now)));
  if constexpr (kShares) return _mm256_cvttps_epi32(blend);
  const __m256 bounded = _mm256_max_ps(blend, _mm256_set1_ps(-kBlendLimit));
  return _mm256_cvttps_epi32(_mm256_min_ps(bounded, _mm256_set1_ps(kBlendLimit)));
}

/// The coefficients and the blend of eight pixels at a time, kept in registers, up to the last whole eight;
/// says how many pixels it did. `smallerOf(a, b)` is `a < b ? a : b`, which is what the minimum instructions
/// do, also with NaN and zeros.
template <bool kHalf, bool kShares>
TALOV7_AVX2 int blendByEights(RowWithMeans now, RowWithMeans before, const RampTables& tables,
                              Y14* __restrict out, int width) {
  constexpr int kLanes = 8;
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const __m256i nowValue = eightSamples(now.value + x);
    const __m256i nowSmall = eightSamples(now.small + x);
    const __m256i nowBig = eightSamples(now.big + x);
    const __m256i beforeValue = eightSamples(before.value + x);
    const __m256i beforeSmall = eightSamples(before.small + x);
    const __m256i beforeBig = eightSamples(before.big + x);
    const __m256i bigChange = _mm256_abs_epi32(_mm256_sub_epi32(beforeBig, nowBig));
    const __m256i smallChange = _mm256_abs_epi32(_mm256_sub_epi32(beforeSmall, nowSmall));
    const __m256i detailChange = _mm256_abs_epi32(
        _mm256_sub_epi32(_mm256_sub_epi32(beforeSmall, beforeBig), _mm256_sub_epi32(nowSmall, nowBig)));
    const __m256 low =
        _mm256_min_ps(lookUp<kHalf>(tables.lowBig, bigChange), lookUp<kHalf>(tables.lowSmall, smallChange));
    const __m256 high = _mm256_min_ps(lookUp<kHalf>(tables.highDetail, detailChange),
                                      lookUp<kHalf>(tables.highSmall, smallChange));
    const __m256i sum = _mm256_add_epi32(blendEight<kShares>(low, beforeBig, nowBig),
                                         blendEight<kShares>(high, _mm256_sub_epi32(beforeValue, beforeBig),
                                                             _mm256_sub_epi32(nowValue, nowBig)));
    const __m256i clamped =
        _mm256_max_epi32(_mm256_min_epi32(sum, _mm256_set1_epi32(kY14Max)), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi32(_mm256_castsi256_si128(clamped), _mm256_extracti128_si256(clamped, 1)));
  }
  return x;
}

TALOV7_AVX2 void blendRowAvx2(RowWithMeans current, RowWithMeans last,
                              const Temporal_pixel_correction& curves, const RampTables& tables,
                              Y14* __restrict out, int width) {
  int done = 0;
  if (tables.halves) {
    done = tables.shares ? blendByEights<true, true>(current, last, tables, out, width)
                         : blendByEights<true, false>(current, last, tables, out, width);
  } else if (tables.usable) {
    done = tables.shares ? blendByEights<false, true>(current, last, tables, out, width)
                         : blendByEights<false, false>(current, last, tables, out, width);
  }
  blendRowByRamps(current.from(done), last.from(done), curves, out + done, width - done);
}

TALOV7_AVX512 inline __m512i sixteenSamples(const Y14* row) {
  return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
}

TALOV7_AVX512 inline __m512 lookUp(const RampTable& table, __m512i change) {
  const __m512i entry = _mm512_min_epi32(
      _mm512_max_epi32(_mm512_sub_epi32(change, _mm512_set1_epi32(table.lower)), _mm512_setzero_si512()),
      _mm512_set1_epi32(RampTable::kEntries - 1));
  return _mm512_permutexvar_ps(entry, _mm512_load_ps(table.coefficients.data()));
}

TALOV7_AVX512 int coefficientsBySixteens(RowWithMeans now, RowWithMeans before, const RampTables& tables,
                                         float* low, float* high, int count) {
  constexpr int kLanes = 16;
  int x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const __m512i nowSmall = sixteenSamples(now.small + x);
    const __m512i nowBig = sixteenSamples(now.big + x);
    const __m512i beforeSmall = sixteenSamples(before.small + x);
    const __m512i beforeBig = sixteenSamples(before.big + x);
    const __m512i bigChange = _mm512_abs_epi32(_mm512_sub_epi32(beforeBig, nowBig));
    const __m512i smallChange = _mm512_abs_epi32(_mm512_sub_epi32(beforeSmall, nowSmall));
    const __m512i detailChange = _mm512_abs_epi32(
        _mm512_sub_epi32(_mm512_sub_epi32(beforeSmall, beforeBig), _mm512_sub_epi32(nowSmall, nowBig)));
    _mm512_store_ps(low + x,
                    _mm512_min_ps(lookUp(tables.lowBig, bigChange), lookUp(tables.lowSmall, smallChange)));
    _mm512_store_ps(high + x, _mm512_min_ps(lookUp(tables.highDetail, detailChange),
                                            lookUp(tables.highSmall, smallChange)));
  }
  return x;
}

TALOV7_AVX512 void blendRowAvx512(RowWithMeans current, RowWithMeans last,
                                  const Temporal_pixel_correction& curves, const RampTables& tables,
                                  Y14* __restrict out, int width) {
  if (tables.usable) {
    blendRowByChunks(current, last, curves, tables, out, width, coefficientsBySixteens);
  } else {
    blendRowByRamps(current, last, curves, out, width);
  }
}

#endif

}  // namespace

WindowMeans::WindowMeans(ImageSize size, MatrixSize window, const std::uint8_t* weights)
    : size_(size), columnSums_(size.width, window.width / 2), sums_(size.width) {
  for (int y = 0; y < window.height; ++y) {
    const std::span row(weights + static_cast<std::size_t>(y) * window.width, window.width);
    std::uint32_t factor = 0;
    for (const std::uint32_t weight : row) {
      factor = std::gcd(factor, weight);
      weightSum_ += weight;
    }
    if (factor == 0) continue;

    std::vector<Tap> pattern;
    for (int x = 0; x < window.width; ++x) {
      if (row[x] != 0) pattern.push_back({x - window.width / 2, row[x] / factor});
    }
    auto term = std::find_if(terms_.begin(), terms_.end(), [&](const Term& t) { return t.along == pattern; });
    if (term == terms_.end()) term = terms_.insert(term, {.along = pattern});
    term->down.push_back({y - window.height / 2, factor});
  }
  // With fewer rows, adding them all costs no more than the two that change.
  constexpr std::size_t kFewestSlidingRows = 5;
  box_ = terms_.size() == 1 && terms_[0].down.size() >= kFewestSlidingRows &&
         std::all_of(terms_[0].down.begin(), terms_[0].down.end(), [&](const Tap& tap) {
           return tap.weight == 1 && tap.offset == (&tap - terms_[0].down.data()) - window.height / 2;
         });
}

bool WindowMeans::slides(std::span<const Y14> frame, int y) const {
  return box_ && y > 0 && y == lastRow_ + 1 && frame.data() == lastFrame_;
}

void WindowMeans::filterRow(std::span<const Y14> frame, int y, Y14* means) {
  const int width = size_.width;
  if (width == 0) return;
  std::uint32_t* columnSums = columnSums_.data();
  std::uint32_t* sums = sums_.data();
  const auto frameRow = [&](int dy) {
    return frame.data() + static_cast<std::size_t>(std::clamp(y + dy, 0, size_.height - 1)) * width;
  };
  const auto shiftedSums = [&](int dx) { return columnSums + dx; };

  const bool direct = meansFromColumns(terms_);
  bool fresh = true;
  if (slides(frame, y)) {
    const int reach = terms_[0].down.back().offset;
    const Y14* entering = frameRow(reach);
    const Y14* leaving = frameRow(-reach - 1);
    // Unsigned sums wrap, so the difference may go below zero on the way.
    for (int x = 0; x < width; ++x) columnSums[x] += std::uint32_t{entering[x]} - std::uint32_t{leaving[x]};
  }
  for (const Term& term : terms_) {
    if (!slides(frame, y)) addAllTaps<Tap>(term.down, frameRow, columnSums, width, true);
    columnSums_.repeatBorder();
    if (!direct) addAllTaps<Tap>(term.along, shiftedSums, sums, width, std::exchange(fresh, false));
  }
  if (fresh && !direct) std::fill_n(sums, width, 0U);
  const auto takeMeans = [&](auto mean) {
    const std::span<const Tap> along = direct ? terms_[0].along : std::span<const Tap>();
    if (along.size() == 3) {
      meansOfTaps<3>(along, columnSums, mean, means, width);
    } else if (along.size() == 5) {
      meansOfTaps<5>(along, columnSums, mean, means, width);
    } else {
      for (int x = 0; x < width; ++x) means[x] = mean(sums[x]);
    }
  };
  if (std::has_single_bit(weightSum_)) {
    // As the weights of a binomial window add up: the division is a shift.
    const int shift = std::countr_zero(weightSum_);
    takeMeans([shift](std::uint32_t sum) { return static_cast<Y14>(sum >> shift); });
  } else {
    // At most `kMaxKernelWeights` weights of at most 255 keep every sum below 2^31.
    const ExactMean mean(weightSum_);
    takeMeans([mean](std::uint32_t sum) { return mean.ofSmallSum(sum); });
  }
  lastFrame_ = frame.data();
  lastRow_ = y;
}

namespace {

TALOV7_VECTORISED void takeMeans(std::span<const Y14> in, MeanFrames<Y14> means, ImageSize size,
                                 TemporalWindows& windows) {
  for (int y = 0; y < size.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * size.width;
    windows.small.filterRow(in, y, means.small.data() + start);
    windows.big.filterRow(in, y, means.big.data() + start);
  }
}

template <RowBlend kBlendRow>
TALOV7_VECTORISED void takeMeansAndBlend(std::span<const Y14> in, std::span<const Y14> last,
                                         MeanFrames<const Y14> lastMeans, MeanFrames<Y14> means,
                                         std::span<Y14> out, ImageSize size, TemporalWindows& windows,
                                         const Temporal_pixel_correction& curves) {
  const RampTables tables(curves);
  for (int y = 0; y < size.height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * size.width;
    Y14* small = means.small.data() + start;
    Y14* big = means.big.data() + start;
    windows.small.filterRow(in, y, small);
    windows.big.filterRow(in, y, big);
    kBlendRow({in.data() + start, small, big},
              {last.data() + start, lastMeans.small.data() + start, lastMeans.big.data() + start}, curves,
              tables, out.data() + start, size.width);
  }
}

}  // namespace

void tnr_use_matrix_filter_first_frame(std::span<const Y14> in, MeanFrames<Y14> means, ImageSize size,
                                       TemporalWindows& windows) {
  vectorised<takeMeans>(in, means, size, windows);
}

void tnr_filter_frame_data(std::span<const Y14> in, std::span<const Y14> last,
                           MeanFrames<const Y14> lastMeans, MeanFrames<Y14> means, std::span<Y14> out,
                           ImageSize size, TemporalWindows& windows,
                           const Temporal_pixel_correction& curves) {
#ifdef TALOV7_WIDTH_KERNELS
  byWidth<takeMeansAndBlend<blendRowPlain>, takeMeansAndBlend<blendRowAvx2>,
          takeMeansAndBlend<blendRowAvx512>>(in, last, lastMeans, means, out, size, windows, curves);
#else
  vectorised<takeMeansAndBlend<blendRowPlain>>(in, last, lastMeans, means, out, size, windows, curves);
#endif
}

}  // namespace talov7::isp
