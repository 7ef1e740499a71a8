// Dual-platform tone mapping: the order of a frame's steps, and what one frame hands to the next.

#include "isp/modules/agc3.hpp"

#include "isp/core/state_lock.hpp"

namespace talov7::isp {

using namespace agc3;

namespace {

/// The frames after a set-up that pass before the averages have a change to show.
constexpr int kFramesWithoutDelta = 3;

// Any result of `run` other than kOk ends the frame in agc3_process, which then logs `failure`.
struct Step {
  int (*run)(Params* params);
  const char* failure;
};

// In the list below a count follows each of the three clippings, so that the counts belong to the
// histogram as it was last clipped.
constexpr Step kCount = {calculate_count_of_low_and_high_temperature_area,
                         "calculate_count_of_low_and_high_temperature_area failed"};
constexpr Step kAdapt = {calculate_adaptive_histogram_plantform_value,
                         "calculate_adaptive_hisogram_plantform_value failed"};

/// The platform values depend on the clipped counts and those on them, so they are approached in two rounds.
constexpr Step kCurveSteps[] = {
    {calculate_limited_image_hist, "calculate_limited_image_hist failed"},
    kCount,
    kAdapt,
    {calculate_lilmited_histogram_with_new_platform_value,
     "calculate_lilmited_histogram_with_new_platform_value failed"},
    kCount,
    kAdapt,
    {calculate_lilmited_histogram_with_current_platform_value,
     "calculate_lilmited_histogram_with_current_platform_value failed"},
    kCount,
    {calculate_infinite_impulse_response, "calculate_infinite_impulse_response failed"},
    {calculate_map_function, "calculate_map_function failed"},
    {modify_demarcation_point_according_dp_control, "modify_demarcation_point_according_dp_control failed"},
};

// Runs before the averages are moved on, so the change it stores is the one between the two
// previous frames. The mean covers only the slots filled so far, and its division cuts towards
// zero: changes of -4 and -1 give -2.
void noteChangeOfAverage(Params& params) {
  constexpr const char* kStep = "calculate_infinite_impulse_response";  // Whose lines these are.
  std::int16_t* ring = params.average_delta_array;
  // The remainder keeps the slot inside the ring whatever index the block holds. Once the ring is
  // full, the oldest change is overwritten.
  const int index = params.average_array_index % int{kAgc3AverageDeltas};
  const int length = std::min<int>(params.average_array_length + 1, kAgc3AverageDeltas);
  ring[index] = static_cast<std::int16_t>(params.average_last_frame - params.average_frame_before_last_frame);
  params.average_array_length = static_cast<std::uint8_t>(length);
  params.average_array_index = static_cast<std::uint8_t>((index + 1) % kAgc3AverageDeltas);
  params.avrg_FIR = static_cast<std::int16_t>(std::accumulate(ring, ring + length, 0) / length);

  kAgc.debug({"average_array_length = %d", kStep}, length);
  for (int i = 0; i < length; ++i) kAgc.debug({"average_delta_array[%d] = %d", kStep}, i, ring[i]);
  kAgc.debug({"avrg_FIR = %d", kStep}, params.avrg_FIR);
}

/// Where the demarcation point is heading: down by a share of the output range that an area leaves unused.
std::int64_t demarcationTarget(const Params& params) {
  const std::int64_t point = params.demarcation_point;
  const std::int64_t step = params.threshold_between_newdp_and_lastdp;
  // intervalSize sets no limit when its room is negative, so the sizes are brought into the 14-bit
  // range before they enter signed sums and products.
  const auto cold = std::int64_t{clampY14(params.size_of_low_temperature_area)};
  const auto warm = std::int64_t{clampY14(params.size_of_high_temperature_area)};
  const auto lowered = [=](std::int64_t unused) { return point - clampY14(cold + warm) * unused / kY14Max; };

  if (params.dp_control == DP_HIGH_TEMP_MODE) {
    const std::int64_t below = point - params.dark_saturation;
    // With a point of 8000, no dark saturation, and areas of 6000 and 4000, 2000 levels stay
    // unused below the point. It should fall by 10000 * 2000 / 16383 = 1220 to 6780, but by no
    // more than `step`. A cold area larger than its room leaves the point where it is.
    return cold <= below ? std::max(lowered(below - cold), point - step) : point;
  }
  const std::int64_t above = kY14Max - params.bright_saturation - point;
  return cold <= above ? std::min(lowered(above - warm), point + step) : point;
}

}  // namespace

int calculate_infinite_impulse_response(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  if (params->frame_index >= kFramesWithoutDelta || params->average_array_length != 0) {
    noteChangeOfAverage(*params);
  }
  // The first curves do not use this weight, so a zero may stand until frame 7, when
  // blendWithHistory starts to read it.
  if (params->frame_index < kFramesWithoutHistory && params->infinite_impulse_response == 0) return kOk;

  kAgc.debug("IIR = %d", params->infinite_impulse_response);
  const int threshold = params->threshold_of_infinite_impulse_response;
  // The sign of the threshold picks the direction that counts as a change. With 20, a mean change
  // of 25 is dynamic and -25 is steady; with -20 it is the other way round.
  const bool changing = threshold >= 0 ? params->avrg_FIR > threshold : params->avrg_FIR < threshold;
  params->infinite_impulse_response = changing ? params->infinite_impulse_response_of_dynamic_state
                                               : params->infinite_impulse_response_of_steady_state;
  kAgc.debug("iir_dynamic_state = %d", params->infinite_impulse_response_of_dynamic_state);
  kAgc.debug("iir_steady_state = %d", params->infinite_impulse_response_of_steady_state);
  kAgc.debug("iir_th = %d", threshold);
  kAgc.debug("iir = %d", params->infinite_impulse_response);
  return kOk;
}

// Comes after the curve in the list of steps, so the moved point first shapes the interval sizes
// and the curve of the next frame.
int modify_demarcation_point_according_dp_control(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  if (params->dp_control == DP_FIXED_MODE) return kOk;
  if (params->dp_control > DP_LOW_TEMP_MODE) return fail("dp control type is wrong");

  // Crossed saturation limits are allowed here, and the upper one may even be negative; clampY14
  // then still gives a valid level.
  const auto inRange = [params](std::int64_t level) {
    return clampY14(
        limited<std::int64_t>(level, params->dark_saturation, kY14Max - params->bright_saturation));
  };
  const std::int64_t weight = params->infinite_impulse_response_of_demarcation_point;
  const std::int64_t target = inRange(demarcationTarget(*params));
  // The weight counts in 256ths. With 64, a point of 8000 and a target of 6780 give (192 * 8000 +
  // 64 * 6780) >> 8 = 7695. The shift rounds down, so a target one level higher may never be
  // reached, while one level lower is.
  params->demarcation_point =
      inRange(((kWholeRatio - weight) * params->demarcation_point + weight * target) >> kRatioBits);
  return kOk;
}

int map_input_to_output_data(const agc_priv_handle_3_t* params, const ImageSize* size,
                             const std::uint16_t* input, std::uint16_t* output) {
  const StateLock lock;
  if (!isComplete(params) || size == nullptr || input == nullptr || output == nullptr)
    return fail("data is null");
  lookUp({input, size->count()}, levelsAt(params->map_function_of_current_frame), output);
  return kOk;
}

int prepare_data_for_next_agc_operation(agc_priv_handle_3_t* params) {
  const StateLock lock;
  if (!isComplete(params)) return fail("data is null");
  // The order matters: the older average must be taken over before the newer one replaces it.
  params->average_frame_before_last_frame = params->average_last_frame;
  params->average_last_frame = params->average_current_frame;
  copySamples(params->map_function_of_current_frame, params->map_function_of_last_frame, kY14Levels);
  // Stops at the largest value, as an overflow would be undefined and a negative index would count
  // as a frame without history.
  if (params->frame_index < INT32_MAX) ++params->frame_index;
  return kOk;
}

bool agc3_process(Job job) {
  Params& params = job.params<Params>();
  // isComplete does not look at the detail layer, which get_histogram_status reads for each pixel
  // of its area.
  if (!isComplete(&params) || params.detail_data == nullptr) {
    fail("data is null");
    return false;
  }
  const ImageSize size = job.size();
  // The histogram comes first, as the points are found in it and the steps work with both. A step
  // that fails skips the hand-over below, so the averages, the last curve and the frame index stay
  // as they were.
  get_histogram_status(params, job.input().data(), size);
  update_size_and_demarcation_point_value(params);
  for (const Step& step : kCurveSteps) {
    if (step.run(&params) != kOk) {
      fail(step.failure);
      return false;
    }
  }
  if (map_input_to_output_data(&params, &size, job.input().data(), job.output().data()) != kOk) {
    fail("map_input_to_output failed");
    return false;
  }
  // The output is already written at this point, so a failure is only logged and the frame still
  // counts as mapped.
  if (prepare_data_for_next_agc_operation(&params) != kOk) fail("prepare_data_for_next_agc_operate failed");
  return true;
}

}  // namespace talov7::isp
