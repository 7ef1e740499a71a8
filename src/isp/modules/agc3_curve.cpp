// Dual-platform tone mapping: the curve of a frame.

#include "isp/core/state_lock.hpp"
#include "isp/kernels/exact_mean.hpp"
#include "isp/modules/agc3.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

using namespace agc3;

namespace {

// The steps whose lines the helpers below print.
constexpr const char* kMapFunction = "calculate_map_function";
constexpr const char* kBiasAndCoef = "calculate_bias_and_coef";
constexpr const char* kCurrentMap = "calculate_map_function_of_current_frame";

/// How far the curve of this size is lifted when it does not fill the output range.
template <typename Integer>
Integer liftOf(Integer size, const Params& params) {
  // `bos` counts in 256ths of the unused range. A size of 10000 with saturations of 100 each
  // leaves 16383 - 10200 = 6183 levels, and a `bos` of 128 lifts the curve by 3091.
  return (kY14Max - (size + params.dark_saturation + params.bright_saturation)) * params.bos >> kRatioBits;
}

// Gives a ramp between the two linear points, with flat ends. It depends on the current frame
// alone and is mixed into the final curve by `weight_of_line`.
TALOV7_VECTORISED void buildLinearMap(const Params& params, const Points points) {
  // With 16 bits for the size and at most 16383 levels, the product in the loop stays below 2^31,
  // so `int` is enough for it.
  const auto size = static_cast<std::uint16_t>(params.size_of_linear_map_area);
  const auto offset = static_cast<int>(liftOf<std::int64_t>(size, params));
  const int darkest = params.dark_saturation;
  const int brightest = kY14Max - params.bright_saturation;
  const ExactMean perLevel(points.lineHigh - points.lineLow);

  std::uint16_t* line = params.linear_map_function;
  std::fill_n(line, points.lineLow, limited(offset, darkest, brightest));
  for (int i = points.lineLow; i <= points.lineHigh; ++i) {
    const int rise = perLevel(size * (i - points.lineLow));
    line[i] = static_cast<std::uint16_t>(limited(darkest + offset + rise, darkest, brightest));
  }
  // Levels above the ramp repeat its end, so this must follow the loop. The range is empty when
  // the ramp ends at the top level.
  std::fill(line + points.lineHigh + 1, line + kY14Levels, line[points.lineHigh]);

  kAgc.debug({"il_L = %d", kMapFunction}, points.lineLow);
  kAgc.debug({"il_H = %d", kMapFunction}, points.lineHigh);
  kAgc.debug({"linear_size_of_last_frame = %d", kMapFunction}, size);
  kAgc.debug({"bos = %d", kMapFunction}, params.bos);
  kAgc.debug({"cs1 = %d", kMapFunction}, params.dark_saturation);
  kAgc.debug({"cs2 = %d", kMapFunction}, params.bright_saturation);
  kAgc.debug({"offset = %d", kMapFunction}, offset);
  kAgc.debug({"linear_map_function[GRAY_VALUE_MIN] = %d", kMapFunction}, line[0]);
  kAgc.debug({"linear_map_function[GRAY_VALUE_MAX] = %d", kMapFunction}, line[kY14Max]);
}

/// Moves the last curve along by half the change of the frame average; its ends go on.
TALOV7_VECTORISED void shiftLastCurve(const Params& params) {
  // The last average is still that of the previous frame, since it is replaced only after the
  // mapping. The clamp leaves at least one entry to copy, so neither end can run out of the
  // tables.
  const int shift =
      std::clamp((params.average_current_frame - params.average_last_frame) / 2, -kY14Max, kY14Max);
  // Level i takes the old value of level i + shift, and `begin` and `end` bound the levels for
  // which that exists. An average going from 5000 to 5100 gives a shift of 50: level 200 takes the
  // value of 250, and the top 50 levels repeat the last entry.
  const int begin = std::max(-shift, 0);
  const int end = kY14Max + 1 - std::max(shift, 0);
  const std::uint16_t* last = params.map_function_of_last_frame;
  std::uint16_t* shifted = params.modified_map_function_of_last_frame;
  std::fill_n(shifted, begin, last[0]);
  std::copy(last + (begin + shift), last + (end + shift), shifted + begin);
  std::fill(shifted + end, shifted + kY14Levels, last[kY14Max]);
}

/// Makes a part of the cumulative curve rise from `bias` with the clipped histogram. Gives the whole rise, in
/// the fixed point of `coefficient`.
std::uint64_t accumulate(const Params& params, int first, int last, std::uint64_t coefficient,
                         std::uint64_t bias) {
  const std::uint16_t* bins = params.limited_image_hist;
  std::uint32_t* curve = params.cumulative_distribution_function;
  // The sum keeps its fraction and only the stored value is cut, so rounding errors do not add up.
  // With a coefficient of one half and bins of 3 and 3, the curve rises by 1 and then to 3, not to
  // 2.
  std::uint64_t sum = 0;
  for (int i = first; i <= last; ++i) {
    sum += coefficient * bins[i];
    curve[i] = static_cast<std::uint32_t>((sum >> kFineBits) + bias);
  }
  return sum;
}

// Used without grey control: one slope for all levels, whatever the demarcation points are. When
// both counts are zero, the coefficient is zero and the curve stays flat at its lift.
void accumulateOneInterval(const Params& params) {
  const std::uint64_t coefficient =
      quotientOrZero(params.total_size << kFineBits, params.total_pr1 + params.total_pr2);
  accumulate(params, 0, kY14Max, coefficient, liftOf(params.total_size, params));
}

void reportPoint(const Params& params, const char* name, int level, std::uint64_t sum) {
  kAgc.debug({"sum_%s = %d", kBiasAndCoef}, name, static_cast<int>(sum));
  kAgc.debug({"temp = %d", kBiasAndCoef}, static_cast<int>(sum >> kFineBits));
  kAgc.debug({"cumulative_distribution_function[%d] = %d", kBiasAndCoef}, level,
             params.cumulative_distribution_function[level]);
}

// Each area gets its own slope, and the two parts meet at the demarcation point of the output.
// With a point of 8000 and a low area of 6000, the first part starts from 2000 and climbs towards
// 8000, where the second part takes over.
TALOV7_VECTORISED void accumulateTwoIntervals(const Params& params, const Points points) {
  // The quotient is cut, so a part can end just short of its size: 6000 levels over a count of
  // 60000 give 6553, and 60000 * 6553 >> 16 is 5999.
  const std::uint64_t coef1 =
      quotientOrZero(params.size_of_low_temperature_area << kFineBits, params.total_pr1);
  const std::uint64_t coef2 =
      quotientOrZero(params.size_of_high_temperature_area << kFineBits, params.total_pr2);
  // intervalSize holds the low area to the room between the dark saturation and the point, so this
  // does not fall below that saturation as long as the point lies above it.
  const std::uint64_t bias1 = params.demarcation_point - params.size_of_low_temperature_area;
  const std::uint64_t bias2 = params.demarcation_point;

  std::uint32_t* curve = params.cumulative_distribution_function;
  std::fill_n(curve, points.low, static_cast<std::uint32_t>(bias1));
  const std::uint64_t sum1 = accumulate(params, points.low, points.middle, coef1, bias1);
  const std::uint64_t sum2 = accumulate(params, points.middle + 1, points.high, coef2, bias2);
  // If the last two points coincide, the second part is empty and this repeats the end of the
  // first one.
  std::fill(curve + points.high + 1, curve + kY14Levels, curve[points.high]);

  kAgc.debug({"dp = %d", kBiasAndCoef}, params.demarcation_point);
  kAgc.debug({"coef1 = %d", kBiasAndCoef}, static_cast<int>(coef1));
  kAgc.debug({"coef2 = %d", kBiasAndCoef}, static_cast<int>(coef2));
  kAgc.debug({"bias1 = %d", kBiasAndCoef}, static_cast<int>(bias1));
  kAgc.debug({"bias2 = %d", kBiasAndCoef}, static_cast<int>(bias2));
  reportPoint(params, "i_L", points.low, coef1 * params.limited_image_hist[points.low]);
  reportPoint(params, "i_D", points.middle, sum1);
  reportPoint(params, "i_H", points.high, sum2);
}

// Fills the cumulative curve that both blends read. A mode that is neither of the two fails and
// leaves that curve as the previous frame made it.
int calculate_bias_and_coef(const Params& params, Points points) {
  switch (params.grey_control) {
    case TURN_OFF_GREY_CONTROL_MODE:
      accumulateOneInterval(params);
      return kOk;
    case TURN_ON_GREY_CONTROL_MODE:
      vectorised<accumulateTwoIntervals>(params, points);
      return kOk;
  }
  return fail("grey_control is wrong");
}

// The block is passed as a copy, so writes to the curve cannot alter the fields that the loop
// reads.
TALOV7_VECTORISED void blendWithoutHistory(const Params params) {
  const std::uint32_t lineWeight = params.weight_of_line;
  for (std::size_t i = 0; i < kY14Levels; ++i) {
    // The weights count in 256ths: with 64, a line value of 4000 and a curve value of 8000 give
    // 7000. The product wraps in 32 bits, and the signed cast restores a negative sum, which the
    // limits then raise.
    const auto sum =
        static_cast<std::int32_t>(params.linear_map_function[i] * lineWeight +
                                  params.cumulative_distribution_function[i] * (kWholeRatio - lineWeight));
    params.map_function_of_current_frame[i] = static_cast<std::uint16_t>(
        limited<int>(sum >> kRatioBits, params.dark_saturation, kY14Max - params.bright_saturation));
  }
}

TALOV7_VECTORISED void blendWithHistory(const Params params) {
  // The three weights add up to 65536, because the second is what the first leaves of the response
  // and the third is the rest. A response of 16384 and a line weight of 64 give 4096, 12288 and
  // 49152; values of 4000, 8000 and 7200 then blend to 7150.
  const std::uint64_t lineWeight = params.infinite_impulse_response * params.weight_of_line >> kRatioBits;
  const std::uint64_t curveWeight = params.infinite_impulse_response - lineWeight;
  const std::uint64_t lastWeight = (std::uint64_t{1} << kFineBits) - params.infinite_impulse_response;
  for (std::size_t i = 0; i < kY14Levels; ++i) {
    const std::uint64_t sum = params.linear_map_function[i] * lineWeight +
                              params.cumulative_distribution_function[i] * curveWeight +
                              params.modified_map_function_of_last_frame[i] * lastWeight;
    params.map_function_of_current_frame[i] = static_cast<std::uint16_t>(
        limited<std::uint64_t>(sum >> kFineBits, params.dark_saturation, kY14Max - params.bright_saturation));
  }
  kAgc.debug({"frame_index = %d", kCurrentMap}, params.frame_index);
  kAgc.debug({"ratio_line = %d", kCurrentMap}, static_cast<int>(lineWeight));
  kAgc.debug({"ratio_hist = %d", kCurrentMap}, static_cast<int>(curveWeight));
  kAgc.debug({"65535 - iir = %d", kCurrentMap}, static_cast<int>(lastWeight - 1));
}

int calculate_map_function_of_current_frame(const Params& params, Points points) {
  if (calculate_bias_and_coef(params, points) != kOk) return fail("calculate_bias_and_coef failed");
  // The early frames take the new curve as it is, since the last one may not yet be worth
  // following.
  if (params.frame_index < kFramesWithoutHistory) {
    vectorised<blendWithoutHistory>(params);
  } else {
    vectorised<blendWithHistory>(params);
  }
  return kOk;
}

/// A scene of few grey levels keeps the gaps between them open, so that its noise is not stretched instead.
TALOV7_VECTORISED void chooseVacantMode(Params& params, Points points) {
  // Counts levels in use in the unclipped histogram, however full their bins are. With a threshold
  // of 300, 149 levels choose the low value and 150 the ratio. The steps that adapt the platform
  // values have already run, so the choice can only serve later frames.
  int occupied = 0;
  for (int i = points.low; i <= points.high; ++i) occupied += params.image_hist[i] != 0;
  params.vacant_flatform_value_calculate_status = 2 * occupied < params.greyscale_number_threshold
                                                      ? USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE
                                                      : USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE;
}

}  // namespace

// Needs the points and sizes of this frame and the histogram after its last clipping. The line and
// the shifted last curve are built first, because the blend reads them.
int calculate_map_function(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  const Points points(*params);
  vectorised<buildLinearMap>(*params, points);
  vectorised<shiftLastCurve>(*params);
  if (calculate_map_function_of_current_frame(*params, points) != kOk) {
    return fail("calculate_map_function_of_current_frame failed");
  }
  vectorised<chooseVacantMode>(*params, points);
  return kOk;
}

}  // namespace talov7::isp
