#include "isp/kernels/stripes.hpp"

#include <algorithm>
#include <bit>

#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

template <typename T>
T* rowOf(std::span<T> frame, ImageSize size, int y) {
  return frame.data() + static_cast<std::size_t>(y) * size.width;
}

/// The truncated mean for a count of neighbours that is a power of two, as the shift that gives the same
/// quotient as the division: one instruction in place of the seven of `ExactMean`.
struct ShiftedMean {
  int shift;

  std::uint16_t operator()(std::uint32_t sum) const { return static_cast<std::uint16_t>(sum >> shift); }
};

/// `ExactMean::ofSmallSum`, for windows of `fewNeighbours`.
struct SmallSumMean {
  ExactMean exact;

  std::uint16_t operator()(std::uint32_t sum) const { return exact.ofSmallSum(sum); }
};

/// Calls `pass` with the cheapest of the means above that is exact for `count` neighbours within `reach`.
template <typename Pass>
inline void withMeanOf(std::uint32_t count, int reach, Pass&& pass) {
  if (std::has_single_bit(count)) {
    pass(ShiftedMean{std::countr_zero(count)});
  } else if (fewNeighbours(reach)) {
    pass(SmallSumMean{ExactMean(count)});
  } else {
    pass(ExactMean(count));
  }
}

/// Counts a difference towards a line's offset if the limits admit it. The sums and counts of 16 bits that
/// the kernels keep, as long as the numbers allow, take twice the lanes of a vector, and no widening.
template <typename Sum, typename Count>
inline void tally(std::int16_t difference, StripeLimits limits, Sum& sum, Count& count) {
  const int admitted = limits.admits(difference);
  sum = static_cast<Sum>(sum + (difference & -admitted));
  count = static_cast<Count>(count + admitted);
}

// The iterations of a row's loop share no memory, which GCC cannot tell through the function that gives the
// differences: without this, it would test the pointers again in every row. Clang's own hint would demand the
// vectorising, and fail a build that does not vectorise, such as the sanitisers'; clang goes without.
#if defined(__clang__)
#define TALOV7_INDEPENDENT_ITERATIONS
#else
#define TALOV7_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif

/// The offset of a row of `width` pixels, whose differences `differenceAt(x)` gives in turn. `smallSum` is
/// `StripeLimits::inSmallSum`.
template <typename DifferenceAt>
inline std::int16_t rowOffset(int width, StripeLimits limits, int smallSum, DifferenceAt differenceAt) {
  std::int32_t sum = 0;
  std::int32_t count = 0;
  for (int from = 0; from < width; from += smallSum) {
    const int to = std::min(from + smallSum, width);
    // The admitted differences of this part add up to 16 bits at most, so that lanes of 16 bits give their
    // sum, whatever they wrap to on the way.
    std::int16_t partSum = 0;
    std::uint16_t partCount = 0;
    TALOV7_INDEPENDENT_ITERATIONS
    for (int x = from; x < to; ++x) tally(differenceAt(x), limits, partSum, partCount);
    sum += partSum;
    count += partCount;
  }
  return limits.offset(sum, count);
}

/// Whether the rows between the borders, with 2 × `reach` neighbours each, take the means of `narrowRows`:
/// the count must be a power of two, 2^k, and the remainders of 2^k samples add up to 16 bits for k up to 8.
constexpr bool narrowMeans(int reach) {
  return reach > 0 && std::has_single_bit(2U * reach) && 2 * reach <= 256;
}

// The window's sums slide down the frame, so the cost does not depend on the reach. A row's window moves on
// and its differences count towards its offset in one pass, which keeps the differences out of memory.
TALOV7_VECTORISED void rowOffsets(std::span<const Y14> in, std::span<std::int16_t> offsets, ImageSize size,
                                  int reach, StripeLimits limits, StripeScratch& scratch) {
  const int width = size.width;
  const int height = size.height;
  const int smallSum = limits.inSmallSum();
  // Beyond the frame, the row that enters or leaves is one of zeros.
  const Y14* zeros = scratch.zeros.data();
  const auto rowAt = [&](int y) { return y >= 0 && y < height ? rowOf(in, size, y) : zeros; };

  std::uint32_t* __restrict window = scratch.window.data();
  // The window of the row before `y`, from which the window of `y` moves on.
  const auto sumWindowBefore = [&](int y) {
    std::fill_n(window, width, 0U);
    for (int other = std::max(y - 1 - reach, 0); other < std::min(y + reach, height); ++other) {
      const Y14* row = rowOf(in, size, other);
      for (int x = 0; x < width; ++x) window[x] += row[x];
    }
  };
  const auto wideRows = [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const Y14* entering = rowAt(y + reach);
      const Y14* leaving = rowAt(y - reach - 1);
      const Y14* row = rowOf(in, size, y);
      const int neighbours = std::min(y + reach, height - 1) - std::max(y - reach, 0);
      withMeanOf(neighbours, reach, [&](auto mean) {
        offsets[y] = rowOffset(width, limits, smallSum, [&](int x) {
          // Wraps as the window's sum does: only the whole sum needs to be right.
          window[x] = window[x] + entering[x] - leaving[x];
          return stripeDifference(window[x], row[x], mean);
        });
      });
    }
  };

  // The mean of 2^k samples, each q · 2^k + r, is the sum of their q plus that of their r shifted right by k.
  // Both sums fit in 16 bits, which take twice the lanes of a vector: so a window of each slides down the
  // rows between the borders. Only the whole sums need to be right, so the windows wrap.
  std::uint16_t* __restrict quotients = scratch.quotients.data();
  std::uint16_t* __restrict remainders = scratch.remainders.data();
  const auto narrowRows = [&](int first, int last) {
    const int shift = std::countr_zero(2U * reach);
    const auto low = static_cast<std::uint16_t>((1U << shift) - 1);
    std::fill_n(quotients, width, 0);
    std::fill_n(remainders, width, 0);
    for (int other = std::max(first - 1 - reach, 0); other < first + reach; ++other) {
      const Y14* row = rowOf(in, size, other);
      for (int x = 0; x < width; ++x) {
        quotients[x] = static_cast<std::uint16_t>(quotients[x] + (row[x] >> shift));
        remainders[x] = static_cast<std::uint16_t>(remainders[x] + (row[x] & low));
      }
    }
    for (int y = first; y < last; ++y) {
      const Y14* entering = rowOf(in, size, y + reach);
      const Y14* leaving = rowAt(y - reach - 1);
      const Y14* row = rowOf(in, size, y);
      offsets[y] = rowOffset(width, limits, smallSum, [&](int x) {
        quotients[x] =
            static_cast<std::uint16_t>(quotients[x] + (entering[x] >> shift) - (leaving[x] >> shift));
        remainders[x] = static_cast<std::uint16_t>(remainders[x] + (entering[x] & low) - (leaving[x] & low));
        const auto neighbourQuotients = static_cast<std::uint16_t>(quotients[x] - (row[x] >> shift));
        const auto neighbourRemainders = static_cast<std::uint16_t>(remainders[x] - (row[x] & low));
        const auto mean = static_cast<std::uint16_t>(neighbourQuotients + (neighbourRemainders >> shift));
        return static_cast<std::int16_t>(mean - row[x]);
      });
    }
  };

  const int top = std::min(reach, height);
  const int bottom = std::max(height - reach, top);
  sumWindowBefore(0);
  if (!narrowMeans(reach) || bottom == top) {
    wideRows(0, height);
    return;
  }
  wideRows(0, top);
  narrowRows(top, bottom);
  sumWindowBefore(bottom);
  wideRows(bottom, height);
}

/// Counts the differences of the columns from `from` to `to` of a row towards their offsets. The window holds
/// each pixel's neighbours but those at the last distances, which `lastDistances` give: the padded row
/// shifted left and right by them. A function of its own, so that the compiler knows that the pointers do not
/// alias.
template <typename MeanAt>
inline void tallyColumns(int from, int to, const std::uint32_t* __restrict window,
                         const std::uint32_t* const (&lastDistances)[4], const Y14* __restrict row,
                         MeanAt meanAt, StripeLimits limits, std::int16_t* __restrict sums,
                         std::uint16_t* __restrict counts) {
  const std::uint32_t* __restrict farLeft = lastDistances[0];
  const std::uint32_t* __restrict farRight = lastDistances[1];
  const std::uint32_t* __restrict nearLeft = lastDistances[2];
  const std::uint32_t* __restrict nearRight = lastDistances[3];
  for (int x = from; x < to; ++x) {
    // The pixel joins its neighbours, as `stripeDifference` takes the window's sum.
    const std::uint32_t sum = window[x] + farLeft[x] + farRight[x] + nearLeft[x] + nearRight[x] + row[x];
    tally(stripeDifference(sum, row[x], meanAt(x)), limits, sums[x], counts[x]);
  }
}

// Each row is laid between zeros, so that the border differs only in the count of neighbours. All columns
// advance together, so that memory is read in order.
TALOV7_VECTORISED void columnOffsets(std::span<const Y14> in, std::span<std::int16_t> offsets, ImageSize size,
                                     int reach, StripeLimits limits, StripeScratch& scratch) {
  const int width = size.width;
  const int farthest = std::min(reach, width - 1);
  std::int32_t* neighbours = scratch.neighbours.data();
  for (int x = 0; x < width; ++x) neighbours[x] = std::min(x, reach) + std::min(width - 1 - x, reach);
  // A division each: worked out once, not in every row.
  float* reciprocals = scratch.reciprocals.data();
  for (int x = 0; x < width; ++x) reciprocals[x] = ExactMean::reciprocalOf(neighbours[x]);
  // Between the borders, every column has all its neighbours. A border is widened to whole vectors of
  // columns, which its counts serve as well, so that it does not take a column at a time.
  constexpr int kBorderStep = 16;
  const auto wholeSteps = [](int columns) { return (columns + kBorderStep - 1) / kBorderStep * kBorderStep; };
  const int inside = std::min(wholeSteps(reach), width);
  const int outside = std::max(inside, width - wholeSteps(reach));

  // Two distances at a time spare half the loads and stores of the window. The last one or two distances are
  // added as the differences are taken, which spares one more; where there is a single one, or none, the
  // margin of zeros beyond the row's end stands in for the others.
  const int nearest = farthest % 2 == 0 ? std::max(farthest - 1, 0) : farthest;
  std::uint32_t* __restrict padded = scratch.paddedRow.data();
  const std::uint32_t* zeros = padded + width;
  const std::uint32_t* farLeft = farthest > 0 ? padded - farthest : zeros;
  const std::uint32_t* farRight = farthest > 0 ? padded + farthest : zeros;
  const std::uint32_t* nearLeft = nearest < farthest ? padded - nearest : zeros;
  const std::uint32_t* nearRight = nearest < farthest ? padded + nearest : zeros;

  // The differences of a band of rows add up to 16 bits at most in each column, and those of all rows count
  // up to 16 bits.
  const int bandHeight = limits.inSmallSum();
  std::int32_t* __restrict sums = scratch.sums.data();
  std::int16_t* __restrict bandSums = scratch.smallSums.data();
  std::uint16_t* __restrict counts = scratch.counts.data();
  std::fill_n(sums, width, 0);
  std::fill_n(bandSums, width, 0);
  std::fill_n(counts, width, 0);
  std::uint32_t* __restrict window = scratch.window.data();
  if (nearest <= 1) std::fill_n(window, width, 0U);
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    for (int x = 0; x < width; ++x) padded[x] = row[x];
    if (nearest > 1) {
      for (int x = 0; x < width; ++x)
        window[x] = padded[x - 1] + padded[x + 1] + padded[x - 2] + padded[x + 2];
    }
    for (int distance = 3; distance < nearest; distance += 2) {
      const int next = distance + 1;
      for (int x = 0; x < width; ++x)
        window[x] += padded[x - distance] + padded[x + distance] + padded[x - next] + padded[x + next];
    }
    const std::uint32_t* lastDistances[] = {farLeft, farRight, nearLeft, nearRight};
    tallyColumns(
        0, inside, window, lastDistances, row,
        [&](int x) { return ExactMean(neighbours[x], reciprocals[x]); }, limits, bandSums, counts);
    withMeanOf(2 * reach, reach, [&](auto mean) {
      tallyColumns(
          inside, outside, window, lastDistances, row, [mean](int) { return mean; }, limits, bandSums,
          counts);
    });
    tallyColumns(
        outside, width, window, lastDistances, row,
        [&](int x) { return ExactMean(neighbours[x], reciprocals[x]); }, limits, bandSums, counts);
    if ((y + 1) % bandHeight == 0 || y + 1 == size.height) {
      for (int x = 0; x < width; ++x) sums[x] += bandSums[x];
      std::fill_n(bandSums, width, 0);
    }
  }
  for (int x = 0; x < width; ++x) offsets[x] = limits.offset(sums[x], counts[x]);
}

TALOV7_VECTORISED void addRowOffsets(std::span<const Y14> in, std::span<const std::int16_t> offsets,
                                     std::span<Y14> out, ImageSize size) {
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    Y14* result = rowOf(out, size, y);
    const std::int16_t offset = offsets[y];
    for (int x = 0; x < size.width; ++x) result[x] = static_cast<Y14>(row[x] + offset);
  }
}

TALOV7_VECTORISED void addColumnOffsets(std::span<const Y14> in, std::span<const std::int16_t> offsets,
                                        std::span<Y14> out, ImageSize size) {
  for (int y = 0; y < size.height; ++y) {
    const Y14* row = rowOf(in, size, y);
    Y14* result = rowOf(out, size, y);
    for (int x = 0; x < size.width; ++x) result[x] = static_cast<Y14>(row[x] + offsets[x]);
  }
}

}  // namespace

void stripeOffsets(Axis axis, std::span<const Y14> in, std::span<std::int16_t> offsets, ImageSize size,
                   int reach, StripeLimits limits, StripeScratch& scratch) {
  if (axis == Axis::rows) {
    vectorised<rowOffsets>(in, offsets, size, reach, limits, scratch);
  } else {
    vectorised<columnOffsets>(in, offsets, size, reach, limits, scratch);
  }
}

void hbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size) {
  vectorised<addRowOffsets>(in, offsets, out, size);
}

void vbc_cal(std::span<const Y14> in, std::span<const std::int16_t> offsets, std::span<Y14> out,
             ImageSize size) {
  vectorised<addColumnOffsets>(in, offsets, out, size);
}

}  // namespace talov7::isp
