// The filters of the temporal noise reduction, step by step. Of these, the stage's default path uses only the
// band step.

#include <cstdlib>

#include "isp/kernels/temporal_noise.hpp"
#include "isp/modules/tnr.hpp"
#include "platform/intrinsics.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

using Block = tnr_priv_handle_t;

// The previous sample's weight in tnr_process1 runs up to this, and the input gets the remainder.
constexpr std::uint32_t kFullWeight = 65535;
// Typed as Y14 so that std::min in BandRow::steady gets two arguments of one type.
constexpr auto kTop = static_cast<Y14>(kY14Max);

// True as soon as one of the pointers is null; the fold works for any number and mix of pointer
// types.
template <typename... Pointees>
bool anyMissing(const Pointees*... pointers) {
  return ((pointers == nullptr) || ...);
}

int missingData(Where where = Where()) {
  return fail({"data is NULL", where});
}

// The null test on the block comes first and short-circuits, so its members are read only once the
// block is known to exist. hasRows and hasMeans build on this in the same way.
bool hasFrames(const Block* block) {
  return block != nullptr && !anyMissing(block->last_frame, block->current_frame);
}

// What the band step needs: both frames and the array that keeps one coefficient per row. The
// means play no part in it.
bool hasRows(const Block* block) {
  return hasFrames(block) && block->iir_row_array != nullptr;
}

// What the pixel step needs: both frames and the four planes of window means, small and big, for
// the last and the current frame.
bool hasMeans(const Block* block) {
  return hasFrames(block) && !anyMissing(block->last_frame_filtered_data_of_small_matrix,
                                         block->last_frame_filtered_data_of_big_matrix,
                                         block->current_frame_filtered_data_of_small_matrix,
                                         block->current_frame_filtered_data_of_big_matrix);
}

// Samples lie row after row without padding, so the width is also the stride: x 5, y 2 in a frame
// 640 wide is index 1285. The mean planes use the same index as the frames.
std::uint32_t indexOf(ImageSize size, ImagePoint position) {
  return std::uint32_t{position.y} * size.width + position.x;
}

/// Stops at the first pixel for which `step` fails.
template <typename Step>
bool forEveryPixel(ImageSize size, Step step) {
  for (std::uint16_t y = 0; y < size.height; ++y) {
    for (std::uint16_t x = 0; x < size.width; ++x) {
      if (step(ImagePoint{x, y}) != kOk) return false;
    }
  }
  return true;
}

// Gathers the three values that belong to one pixel. The planes are read without a check, so
// callers test hasMeans first, and the means at this index must have been filled by
// filter_frame_data.
PixelWithMeans currentPixel(const Block& block, std::uint32_t index) {
  return {block.current_frame[index], block.current_frame_filtered_data_of_small_matrix[index],
          block.current_frame_filtered_data_of_big_matrix[index]};
}

// The counterpart from the previous frame, as prepare_data_for_next_tnr_process left it.
PixelWithMeans lastPixel(const Block& block, std::uint32_t index) {
  return {block.last_frame[index], block.last_frame_filtered_data_of_small_matrix[index],
          block.last_frame_filtered_data_of_big_matrix[index]};
}

/// What the band step adds up over the still pixels of a row.
struct StillSums {
  std::uint32_t count = 0;
  std::int32_t change = 0;
  std::uint32_t current = 0;
  std::uint32_t last = 0;
};

/// One row in the band step.
class BandRow {
 public:
  // Keeps pointers into the block's frames and copies no samples, so the frames must outlive the
  // object.
  BandRow(const Block& block, ImageSize size, std::uint16_t row)
      : start_(indexOf(size, {0, row})),
        width_(size.width),
        current_(block.current_frame + start_),
        last_(block.last_frame + start_) {}

  // Positive where the pixel has become darker since the last frame. Samples in the 14-bit range
  // differ by less than 2^14, so the result fits 16 bits.
  std::int16_t change(int x) const { return static_cast<std::int16_t>(last_[x] - current_[x]); }

  /// The means of the still pixels and the row's coefficient; all 0 when too much of the row has moved.
  /// `sums` holds those of the pixels before `from`.
  template <typename Changes>
  RowAverages measure(const Temporal_horizontal_band_correction& band, Changes changeAt, float& coefficient,
                      int from = 0, StillSums sums = {}) const {
    std::uint32_t count = sums.count;
    std::int32_t changeSum = sums.change;
    std::uint32_t currentSum = sums.current;
    std::uint32_t lastSum = sums.last;
    // Without a branch: `still` is 1 or 0, so `-still` is a mask of all ones or of zeros. With a
    // threshold of 10, a change of 5 is added whole, while a change of 10 is masked to 0, as the
    // comparison is strict.
    for (int x = from; x < width_; ++x) {
      const int changed = changeAt(x);
      const int still = std::abs(changed) < band.threshold_diff;
      count += still;
      changeSum += changed & -still;
      currentSum += current_[x] & -still;
      lastSum += last_[x] & -still;
    }
    kTnr.debug({"count = %u", "correct_temporal_horizontal_band_process"}, count);

    // The share of the row that must be still. With a ratio of 0.5 and a width of 640, a row with
    // 319 still pixels is given up and one with 320 is corrected.
    const auto needed = truncateTo<std::int32_t>(band.threshold_num_ratio * static_cast<float>(width_));
    if (count < static_cast<std::uint32_t>(needed)) {
      // With a coefficient and means of 0, the target in `steady` is the current mean itself, so
      // the row gets no shift. The coefficient is written here too, as the old one would otherwise
      // stay in the block's array.
      coefficient = 0;
      return {};
    }
    // A small ratio can truncate `needed` to 0, and then a row without a still pixel gets this
    // far. The divisor of 1 avoids dividing by zero.
    const std::uint32_t divisor = std::max(count, 1U);
    // The divisor is made signed because an unsigned one would turn a negative sum into a huge
    // positive number. A sum of -900 over 300 pixels gives -3, hence a delta of 3.
    const std::int32_t delta = std::abs(changeSum / static_cast<std::int32_t>(divisor));
    coefficient = iirCoefficient(band.iir_coef, delta);
    const RowAverages averages = {static_cast<Y14>(currentSum / divisor),
                                  static_cast<Y14>(lastSum / divisor)};
    kTnr.debug({"mean difference = %d, row coefficient = %f", "correct_temporal_horizontal_band_process"},
               delta, static_cast<double>(coefficient));
    kTnr.debug({"current row mean = %d, last row mean = %d", "correct_temporal_horizontal_band_process"},
               averages.current, averages.last);
    return averages;
  }

  /// Moves the whole row so that its mean lies between the two means.
  void steady(RowAverages averages, float coefficient, Y14* outputFrame) const {
    // The coefficient is the share of the last mean: 0 leaves the row where it is, 1 brings it to
    // the last mean. With means of 8000 and 8100 and a coefficient of 0.5, the target is 8050 and
    // the shift 50.
    const float target = (1.0F - coefficient) * static_cast<float>(averages.current) +
                         coefficient * static_cast<float>(averages.last);
    const int shift = clampY14(truncateBlend(target)) - averages.current;
    Y14* output = outputFrame + start_;
    // Each sample moves as far as the range lets it, in 16 bits: raised by `shift` where it lies no higher
    // than the room below the top, or lowered by it where it lies at least as high.
    if (shift >= 0) {
      // For a shift of 50, a sample 20 below the top is first cut to 50 below it and so ends at
      // the top instead of passing it.
      const auto room = static_cast<Y14>(kY14Max - shift);
      for (int x = 0; x < width_; ++x) output[x] = static_cast<Y14>(std::min(current_[x], room) + shift);
    } else {
      // For a shift of -50, a sample of 30 is first raised to 50 and so ends at 0 instead of
      // wrapping round to a large unsigned value. The outer minimum caps samples that were above
      // the range to begin with.
      const auto fall = static_cast<Y14>(-shift);
      for (int x = 0; x < width_; ++x) {
        output[x] = std::min(static_cast<Y14>(std::max(current_[x], fall) - fall), kTop);
      }
    }
  }

 private:
  std::size_t start_;
  int width_;
  const Y14* current_;
  const Y14* last_;
};

/// Adds up the still pixels at the start of a row, of `current` and `last`, into `sums`, and says how many
/// pixels it took.
using FirstStillSums = int (*)(const Y14* current, const Y14* last, int width, std::uint16_t threshold,
                               StillSums& sums);

/// The portable kernels leave every pixel to `BandRow::measure`.
int noFirstSums(const Y14*, const Y14*, int, std::uint16_t, StillSums&) {
  return 0;
}

// Handles each row on its own, in two parts: kFirstSums takes as many pixels from the start as it
// can, and `measure` goes on from there with the same sums. A kernel must therefore add exactly
// the pixels before the index it returns, or some would count twice or not at all.
template <FirstStillSums kFirstSums>
TALOV7_VECTORISED void steadyRows(const Block& block, ImageSize size, Y14* output) {
  for (std::uint16_t y = 0; y < size.height; ++y) {
    const BandRow row(block, size, y);
    const std::size_t start = indexOf(size, {0, y});
    StillSums sums;
    const int done = kFirstSums(block.current_frame + start, block.last_frame + start, size.width,
                                block.band.threshold_diff, sums);
    // A reference into the block's array, so the coefficient that `measure` sets remains there
    // after the step.
    float& coefficient = block.iir_row_array[y];
    const RowAverages averages = row.measure(
        block.band, [&row](int x) { return row.change(x); }, coefficient, done, sums);
    row.steady(averages, coefficient, output);
  }
}

#ifdef TALOV7_WIDTH_KERNELS

// Folds eight 32-bit lanes into one: the upper half onto the lower, then the two 64-bit halves
// (0x4E swaps them), then the two neighbours (0xB1 swaps those).
TALOV7_AVX2 inline std::int32_t sumOfLanes(__m256i lanes) {
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
}

/// The still pixels' sums sixteen at a time, in 16-bit lanes, up to the last whole sixteen. A change of
/// -2^15 has the size 2^15, which the absolute value gives as unsigned. The counts of each lane stay far
/// below 2^15, and the sums of samples are widened to 32 bits, where they add up as the scalar ones do.
TALOV7_AVX2 int stillSumsBySixteens(const Y14* current, const Y14* last, int width, std::uint16_t threshold,
                                    StillSums& sums) {
  constexpr int kLanes = 16;
  // Below a threshold of 0 nothing is still.
  if (threshold == 0) return 0;
  // The mask below tests size <= threshold - 1, which for whole numbers is the strict comparison
  // of `measure`. The cast only keeps the bits; the minimum reads them as unsigned.
  const __m256i highestStill = _mm256_set1_epi16(static_cast<std::int16_t>(threshold - 1));
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  __m256i counts = zero;
  __m256i changes = zero;
  __m256i currents = zero;
  __m256i lasts = zero;
  int x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(current + x));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + x));
    const __m256i changed = _mm256_sub_epi16(before, now);
    const __m256i size = _mm256_abs_epi16(changed);
    // The smaller of size and limit equals the size just where the size is within the limit. This
    // stands in for an unsigned 16-bit comparison, which AVX2 does not have.
    const __m256i still = _mm256_cmpeq_epi16(_mm256_min_epu16(size, highestStill), size);
    // A still lane of the mask is -1, so subtracting it adds one to the count.
    counts = _mm256_sub_epi16(counts, still);
    // Multiplying by one and adding neighbours widens the signed changes to 32 bits, keeping their
    // sign.
    changes = _mm256_add_epi32(changes, _mm256_madd_epi16(_mm256_and_si256(changed, still), ones));
    const __m256i nowStill = _mm256_and_si256(now, still);
    const __m256i beforeStill = _mm256_and_si256(before, still);
    // Interleaving with zero widens the samples as unsigned. It also reorders them, which does not
    // matter as only the total is used.
    currents = _mm256_add_epi32(currents, _mm256_add_epi32(_mm256_unpacklo_epi16(nowStill, zero),
                                                           _mm256_unpackhi_epi16(nowStill, zero)));
    lasts = _mm256_add_epi32(lasts, _mm256_add_epi32(_mm256_unpacklo_epi16(beforeStill, zero),
                                                     _mm256_unpackhi_epi16(beforeStill, zero)));
  }
  // The kernel adds to `sums` and does not overwrite them, so the caller passes them in zeroed.
  sums.count += static_cast<std::uint32_t>(sumOfLanes(_mm256_madd_epi16(counts, ones)));
  sums.change += sumOfLanes(changes);
  sums.current += static_cast<std::uint32_t>(sumOfLanes(currents));
  sums.last += static_cast<std::uint32_t>(sumOfLanes(lasts));
  // The first pixel not taken: for a width of 650 this is 640, and `measure` handles the last ten.
  return x;
}

#endif

}  // namespace

// The weight of the previous sample for a change of `delta`, interpolated between the two
// thresholds. With thresholds of 100 and 200 and weights of 60000 and 20000, a delta of 150 gives
// (50 * 60000 + 50 * 20000) / 100 = 40000. Equal thresholds are caught before the division, which
// would otherwise be by zero.
std::uint16_t tnr_k_cal(const tnr_v0_priv_handle_t* priv, std::uint16_t delta) {
  if (priv == nullptr) {
    fail("priv_handle is NULL");
    return kFullWeight;
  }
  const std::uint32_t upper = priv->upper_threshold;
  const std::uint32_t lower = priv->lower_threshold;
  if (delta < lower) return priv->small_change_weight;
  if (delta > upper) return priv->large_change_weight;
  if (upper == lower) return 0;
  return ((upper - delta) * priv->small_change_weight + (delta - lower) * priv->large_change_weight) /
         (upper - lower);
}

// A recursive filter for each pixel by itself: previous_frame holds the last results, is blended
// with the input and updated in place. The input sample is read before the output is written, so
// both may be the same buffer. A result above the range is only logged, not cut.
int tnr_process1(const Y14* input, Y14* output, std::uint32_t count, tnr_v0_priv_handle_t* priv) {
  if (anyMissing(input, output, priv) || priv->previous_frame == nullptr) return missingData();
  for (std::uint32_t i = 0; i < count; ++i) {
    Y14& previous = priv->previous_frame[i];
    const std::uint32_t weight = tnr_k_cal(priv, std::abs(input[i] - previous));
    previous = ((kFullWeight - weight) * input[i] + weight * previous) >> 16;
    output[i] = previous;
    if (previous > kY14Max) kTnr.debug("**** *** *** over!\n");
  }
  return kOk;
}

// Runs one frame through the block. The first frame has no predecessor, so it passes unchanged and
// only its means are computed. Later ones go through the band step and then the pixel step.
int tnr_process2(const Y14* input, Y14* output, ImageSize size, Block* priv) {
  if (anyMissing(input, output) || !hasFrames(priv)) return missingData();
  copySamples(input, priv->current_frame, size.count());
  if (priv->frame_count == 0) {
    if (use_matrix_filter_first_frame(priv, size) != kOk) return fail("use_matrix_filter_first_frame failed");
    copySamples(priv->current_frame, output, size.count());
  } else {
    if (correct_temporal_horizontal_band_process(priv, size, output) != kOk) {
      return fail("correct_temporal_horizontal_band_process failed");
    }
    // The pixel step reads its samples and windows from current_frame, so the row-corrected frame
    // has to be put there first. Otherwise the band correction would be lost.
    copySamples(output, priv->current_frame, size.count());
    if (correct_temporal_pixel_process(priv, size, output) != kOk) {
      return fail("correct_temporal_pixel_process failed");
    }
  }
  // Comes last, because both steps still compare with the old last frame. A failure above returns
  // earlier and leaves the history and the frame count as they were.
  if (prepare_data_for_next_tnr_process(output, size.count(), priv) != kOk) {
    return fail("prepare_data_for_next_tnr_process failed");
  }
  return kOk;
}

// Makes this frame the history of the next. last_frame takes the filtered output, which makes the
// filter recursive, while the means are those taken from current_frame before the pixel blend.
int prepare_data_for_next_tnr_process(const Y14* output, std::uint32_t count, Block* priv) {
  if (output == nullptr || !hasMeans(priv)) return missingData();
  copySamples(output, priv->last_frame, count);
  copySamples(priv->current_frame_filtered_data_of_big_matrix, priv->last_frame_filtered_data_of_big_matrix,
              count);
  copySamples(priv->current_frame_filtered_data_of_small_matrix,
              priv->last_frame_filtered_data_of_small_matrix, count);
  ++priv->frame_count;
  return kOk;
}

int calculate_iir_coef(const IIR_COEF* curve, std::uint16_t delta, float* result) {
  if (anyMissing(curve, result)) return missingData();
  *result = iirCoefficient(*curve, delta);
  return kOk;
}

// The weighted mean of a window around `position`, with the weights listed row by row. Beyond the
// border the nearest edge pixel is repeated: three columns at x 0 read columns 0, 0 and 1. The
// division truncates, and weights that sum to 0 give 0. The frame must have at least one pixel, as
// the clamps need a valid range.
int using_matrix_to_filter_data(const Y14* frame, ImagePoint position, ImageSize size,
                                const std::uint8_t* weights, MatrixSize matrix_size, Y14* result) {
  if (anyMissing(frame, weights, result)) return missingData();
  std::uint64_t sum = 0;
  std::uint64_t weightSum = 0;
  // Counting the weights, not the reach to either side, keeps an even window inside its list.
  for (int row = 0; row < matrix_size.height; ++row) {
    const std::size_t y = std::clamp(position.y + row - matrix_size.height / 2, 0, size.height - 1);
    for (int column = 0; column < matrix_size.width; ++column) {
      const int x = std::clamp(position.x + column - matrix_size.width / 2, 0, size.width - 1);
      const std::uint64_t weight = *weights++;
      sum += weight * frame[y * size.width + x];
      weightSum += weight;
    }
  }
  *result = weightSum == 0 ? 0 : sum / weightSum;
  return kOk;
}

// Fills both means of one pixel. They go to planes of their own and current_frame stays as it is,
// so the windows of later pixels do not see earlier results.
int filter_frame_data(Block* priv, ImageSize size, ImagePoint position, std::uint32_t index) {
  if (!hasMeans(priv)) return missingData();
  const Temporal_pixel_correction& pixel = priv->pixel;
  if (using_matrix_to_filter_data(priv->current_frame, position, size, pixel.weights_of_small_matrix,
                                  pixel.small_matrix_size,
                                  &priv->current_frame_filtered_data_of_small_matrix[index]) != kOk ||
      using_matrix_to_filter_data(priv->current_frame, position, size, pixel.weights_of_big_matrix,
                                  pixel.big_matrix_size,
                                  &priv->current_frame_filtered_data_of_big_matrix[index]) != kOk) {
    return fail("using_matrix_to_filter_data failed");
  }
  return kOk;
}

// Gives the second frame means to compare with, once prepare_data_for_next_tnr_process has copied
// them to the last-frame planes.
int use_matrix_filter_first_frame(Block* priv, ImageSize size) {
  if (priv == nullptr) return missingData();
  const auto step = [&](ImagePoint at) { return filter_frame_data(priv, size, at, indexOf(size, at)); };
  return forEveryPixel(size, step) ? kOk : fail("filter_frame_data failed");
}

// The kernels differ only in how many pixels they sum at once; the result is the same for each.
// iir_row_array needs room for one coefficient per row of `size`.
int correct_temporal_horizontal_band_process(Block* priv, ImageSize size, Y14* output) {
  if (output == nullptr || !hasRows(priv)) return missingData();
#ifdef TALOV7_WIDTH_KERNELS
  byWidth<steadyRows<noFirstSums>, steadyRows<stillSumsBySixteens>, steadyRows<stillSumsBySixteens>>(
      *priv, size, output);
#else
  vectorised<steadyRows<noFirstSums>>(*priv, size, output);
#endif
  return kOk;
}

// First of three calls that do for one row what steadyRows does for all. `diff` needs room for a
// whole row, and `row` must lie below the height.
int calculate_row_diff_between_last_frame_and_current_frame(const Block* priv, std::uint16_t row,
                                                            ImageSize size, std::int16_t* diff) {
  if (diff == nullptr || !hasFrames(priv)) return missingData();
  const BandRow band(*priv, size, row);
  for (int x = 0; x < size.width; ++x) diff[x] = band.change(x);
  return kOk;
}

// Second of the three: takes the differences from the first and stores the row's coefficient in
// the block, where the third call looks for it.
int calculate_iir_coef_and_row_average_according_height_diff(const std::int16_t* diff, Block* priv,
                                                             ImageSize size, std::uint16_t row,
                                                             RowAverages* averages) {
  if (anyMissing(diff, averages) || !hasRows(priv)) return missingData();
  const auto changeAt = [diff](int x) { return diff[x]; };
  *averages = BandRow(*priv, size, row).measure(priv->band, changeAt, priv->iir_row_array[row]);
  return kOk;
}

// Third of the three. It must follow the second for the same row, or it would blend with the
// coefficient of an earlier frame.
int correct_temporal_horizontal_band_according_iir(const RowAverages* averages, const Block* priv,
                                                   ImageSize size, std::uint16_t row, Y14* output) {
  if (anyMissing(averages, output) || !hasRows(priv)) return missingData();
  BandRow(*priv, size, row).steady(*averages, priv->iir_row_array[row], output);
  return kOk;
}

// Expects the band-corrected samples in current_frame and the history in the last-frame planes.
// `output` must be a buffer other than current_frame, or blended pixels would enter the windows of
// their neighbours.
int correct_temporal_pixel_process(Block* priv, ImageSize size, Y14* output) {
  if (anyMissing(priv, output)) return missingData();
  const auto step = [&](ImagePoint at) { return correct_pixel_by_pixel(priv, size, at, output); };
  return forEveryPixel(size, step) ? kOk : fail("correct_pixel_by_pixel failed");
}

// The means come first, since both coefficients and the blend read them at this index.
int correct_pixel_by_pixel(Block* priv, ImageSize size, ImagePoint position, Y14* output) {
  if (anyMissing(priv, output)) return missingData();
  const std::uint32_t index = indexOf(size, position);
  if (filter_frame_data(priv, size, position, index) != kOk) return fail("filter_frame_data failed");

  // With the means in place, nothing is left that could be missing.
  float low = 0;
  float high = 0;
  calculate_low_frequency_component(priv, index, &low);
  calculate_high_frequency_component(priv, index, &high);
  kTnr.debug("low coefficient = %f, high coefficient = %f", static_cast<double>(low),
             static_cast<double>(high));
  return correct_pixel_output_with_iir_coef_calculated(low, high, priv, index, &output[index]);
}

// Like the two functions below, works on a single index and relies on filter_frame_data having
// filled the current means there.
int calculate_low_frequency_component(const Block* priv, std::uint32_t index, float* result) {
  if (result == nullptr || !hasMeans(priv)) return missingData();
  *result = lowCoefficient(priv->pixel, currentPixel(*priv, index), lastPixel(*priv, index));
  return kOk;
}

int calculate_high_frequency_component(const Block* priv, std::uint32_t index, float* result) {
  if (result == nullptr || !hasMeans(priv)) return missingData();
  *result = highCoefficient(priv->pixel, currentPixel(*priv, index), lastPixel(*priv, index));
  return kOk;
}

// Blends from the block's planes and does not read `sample`, so its earlier content has no
// influence.
int correct_pixel_output_with_iir_coef_calculated(float low, float high, const Block* priv,
                                                  std::uint32_t index, Y14* sample) {
  if (sample == nullptr || !hasMeans(priv)) return missingData();
  *sample = blendPixel(low, high, currentPixel(*priv, index), lastPixel(*priv, index));
  return kOk;
}

}  // namespace talov7::isp
