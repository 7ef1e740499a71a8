#include "isp/kernels/temporal_noise.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

#include "isp/kernels/exact_mean.hpp"
#include "platform/intrinsics.hpp"

namespace talov7::isp {
namespace {

/// Below this sum of weights, the division of floats gives a window's mean exactly (see `filterRow`).
constexpr std::uint32_t kFewestWeightsOfLargeSums = 256;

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
/// end. A vector register holds the table, so that a permute replaces the division and the two choices of
/// `iirCoefficient`: the change, clamped between the lower end and the last entry, picks its coefficient by
/// its lowest bits, which are all that a permute reads.
struct RampTable {
  static constexpr int kEntries = 16;

  std::int32_t lower;
  /// The coefficient of each change c from `lower` to `lower + 15`, at c mod 16.
  alignas(64) std::array<float, kEntries> coefficients;
  /// Those of the changes from `lower` to `lower + 7`, at c mod 8, for a register of eight.
  alignas(32) std::array<float, kEntries / 2> halves;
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
    RampTable table{.lower = curve.delta_min, .coefficients = {}, .halves = {}};
    for (int change = table.lower; change < table.lower + RampTable::kEntries; ++change) {
      table.coefficients[change % RampTable::kEntries] = iirCoefficient(curve, change);
    }
    for (int change = table.lower; change < table.lower + RampTable::kEntries / 2; ++change) {
      table.halves[change % (RampTable::kEntries / 2)] = iirCoefficient(curve, change);
    }
    return table;
  }

  // Every entry of `halves` is one of `coefficients` too.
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

/// `kLanes` values in a vector, which the compiler maps onto the registers of the width that it builds for.
template <typename T, int kLanes>
using Lanes [[gnu::vector_size(sizeof(T) * kLanes)]] = T;

// A vector that a step of the kernel below passes on stays in a register: the steps are all inlined into the
// kernel of one width, whose processor has those registers. The compiler would warn where it makes the
// kernels of each width, after the end of the file, so that the warning stays off to its end.
#pragma GCC diagnostic ignored "-Wpsabi"

/// The steps of the kernel below that the compiler does not find single instructions for: the coefficients
/// that the entries of a table in a register give, of 16 entries or, with `kHalf`, of the first 8; the
/// samples of a row widened straight from memory, and narrowed back; the bounds of `truncateBlend`.
struct Avx2Table {
  static constexpr int kLanes = 8;
  using Ints = Lanes<std::int32_t, kLanes>;
  using Floats = Lanes<float, kLanes>;

  TALOV7_AVX2 static Ints widen(const Y14* row) {
    return std::bit_cast<Ints>(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
  }

  template <bool kHalf>
  TALOV7_AVX2 static Floats lookUp(const RampTable& table, Ints entries) {
    const auto entry = std::bit_cast<__m256i>(entries);
    if constexpr (kHalf) {
      return std::bit_cast<Floats>(_mm256_permutevar8x32_ps(_mm256_load_ps(table.halves.data()), entry));
    }
    const __m256 first = _mm256_permutevar8x32_ps(_mm256_load_ps(table.coefficients.data()), entry);
    const __m256 second = _mm256_permutevar8x32_ps(_mm256_load_ps(table.coefficients.data() + 8), entry);
    // Bit 3 of the entry tells the halves apart: moved to the sign, it is what the blend reads.
    return std::bit_cast<Floats>(
        _mm256_blendv_ps(first, second, _mm256_castsi256_ps(_mm256_slli_epi32(entry, 28))));
  }

  /// `truncateBlend` of each lane: the bounds choose as its comparisons do, also with NaN.
  TALOV7_AVX2 static Ints truncate(Floats blend) {
    const __m256 above = _mm256_max_ps(std::bit_cast<__m256>(blend), _mm256_set1_ps(-kBlendLimit));
    return std::bit_cast<Ints>(_mm256_cvttps_epi32(_mm256_min_ps(above, _mm256_set1_ps(kBlendLimit))));
  }

  /// Stores each lane clamped to 14 bits.
  TALOV7_AVX2 static void narrow(Ints samples, Y14* row) {
    const __m256i below = _mm256_min_epi32(std::bit_cast<__m256i>(samples), _mm256_set1_epi32(kY14Max));
    // The pack saturates what lies below 0 to 0.
    const __m128i packed =
        _mm_packus_epi32(_mm256_castsi256_si128(below), _mm256_extracti128_si256(below, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), packed);
  }
};

/// All 16 entries fit in one register.
struct Avx512Table {
  static constexpr int kLanes = 16;
  using Ints = Lanes<std::int32_t, kLanes>;
  using Floats = Lanes<float, kLanes>;

  TALOV7_AVX512 static Ints widen(const Y14* row) {
    return std::bit_cast<Ints>(
        _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row))));
  }

  template <bool>
  TALOV7_AVX512 static Floats lookUp(const RampTable& table, Ints entries) {
    return std::bit_cast<Floats>(
        _mm512_permutexvar_ps(std::bit_cast<__m512i>(entries), _mm512_load_ps(table.coefficients.data())));
  }

  TALOV7_AVX512 static Ints truncate(Floats blend) {
    const __m512 above = _mm512_max_ps(std::bit_cast<__m512>(blend), _mm512_set1_ps(-kBlendLimit));
    return __builtin_convertvector(std::bit_cast<Floats>(_mm512_min_ps(above, _mm512_set1_ps(kBlendLimit))),
                                   Ints);
  }

  TALOV7_AVX512 static void narrow(Ints samples, Y14* row) {
    const __m512i below = _mm512_min_epi32(std::bit_cast<__m512i>(samples), _mm512_set1_epi32(kY14Max));
    const auto clamped = std::bit_cast<Ints>(_mm512_max_epi32(below, _mm512_setzero_si512()));
    const auto narrow = __builtin_convertvector(clamped, Lanes<Y14, kLanes>);
    std::memcpy(row, &narrow, sizeof narrow);
  }
};

/// Of each lane, `a < b ? a : b`, and the greater likewise.
template <typename Vector>
Vector smaller(Vector a, Vector b) {
  return a < b ? a : b;
}

template <typename Vector>
Vector greater(Vector a, Vector b) {
  return a > b ? a : b;
}

/// The coefficients and the blend of a vector of pixels at a time, kept in registers, up to the last whole
/// vector; says how many pixels it did. Each step is that of `blendPixel` for every lane, in the same order.
/// With `kShares` every share lies from 0 to 1, so that a blend lies between its samples, far within the
/// bounds of `truncateBlend`, which are then left out.
template <typename Table, bool kHalf, bool kShares>
int blendByVectors(RowWithMeans now, RowWithMeans before, const RampTables& tables, Y14* __restrict out,
                   int width) {
  constexpr int kLanes = Table::kLanes;
  using Ints = typename Table::Ints;
  using Floats = typename Table::Floats;
  const auto size = [](Ints change) { return greater(change, -change); };
  // The change clamped to the ramp's entries, which start at its lower end.
  const auto coefficient = [&](const RampTable& table, Ints change) {
    constexpr int kLast = kHalf ? RampTable::kEntries / 2 - 1 : RampTable::kEntries - 1;
    const Ints entry = smaller(greater(change, Ints{} + table.lower), Ints{} + (table.lower + kLast));
    return Table::template lookUp<kHalf>(table, entry);
  };
  // `truncateBlend` of `share * past + (1 - share) * present`.
  const auto blend = [](Floats share, Ints past, Ints present) {
    const Floats sum = share * __builtin_convertvector(past, Floats) +
                       (1.0F - share) * __builtin_convertvector(present, Floats);
    if constexpr (kShares) return __builtin_convertvector(sum, Ints);
    return Table::truncate(sum);
  };
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const Ints nowValue = Table::widen(now.value + x);
    const Ints nowSmall = Table::widen(now.small + x);
    const Ints nowBig = Table::widen(now.big + x);
    const Ints beforeValue = Table::widen(before.value + x);
    const Ints beforeSmall = Table::widen(before.small + x);
    const Ints beforeBig = Table::widen(before.big + x);
    const Ints bigChange = size(beforeBig - nowBig);
    const Ints smallChange = size(beforeSmall - nowSmall);
    const Ints detailChange = size((beforeSmall - beforeBig) - (nowSmall - nowBig));
    const Floats low =
        smaller(coefficient(tables.lowBig, bigChange), coefficient(tables.lowSmall, smallChange));
    const Floats high =
        smaller(coefficient(tables.highDetail, detailChange), coefficient(tables.highSmall, smallChange));
    Table::narrow(blend(low, beforeBig, nowBig) + blend(high, beforeValue - beforeBig, nowValue - nowBig),
                  out + x);
  }
  return x;
}

/// Blends the pixels that fill whole vectors by `Table`'s look-ups where the ramps fit its tables, and the
/// rest by working the ramps out.
template <typename Table>
void blendRowByVectors(RowWithMeans current, RowWithMeans last, const Temporal_pixel_correction& curves,
                       const RampTables& tables, Y14* __restrict out, int width) {
  int done = 0;
  if (tables.halves) {
    done = tables.shares ? blendByVectors<Table, true, true>(current, last, tables, out, width)
                         : blendByVectors<Table, true, false>(current, last, tables, out, width);
  } else if (tables.usable) {
    done = tables.shares ? blendByVectors<Table, false, true>(current, last, tables, out, width)
                         : blendByVectors<Table, false, false>(current, last, tables, out, width);
  }
  blendRowByRamps(current.from(done), last.from(done), curves, out + done, width - done);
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
  } else if (weightSum_ != 0 && weightSum_ < kFewestWeightsOfLargeSums) {
    // A sum of 16-bit samples then lies below 255 × 2^16 < 2^24, so a float holds it exactly. A quotient
    // that is no integer lies at least 1/255 below the next one, and the division, rounding a quotient below
    // 2^16 by at most 2^-9, cannot reach it: the truncated float quotient is the integer one, in one vector
    // instruction.
    const auto count = static_cast<float>(weightSum_);
    takeMeans([count](std::uint32_t sum) {
      return static_cast<Y14>(
          static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(sum)) / count));
    });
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
  byWidth<takeMeansAndBlend<blendRowPlain>, takeMeansAndBlend<blendRowByVectors<Avx2Table>>,
          takeMeansAndBlend<blendRowByVectors<Avx512Table>>>(in, last, lastMeans, means, out, size, windows,
                                                             curves);
#else
  vectorised<takeMeansAndBlend<blendRowPlain>>(in, last, lastMeans, means, out, size, windows, curves);
#endif
}

}  // namespace talov7::isp
