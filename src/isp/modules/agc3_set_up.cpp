// The dual-platform tone mapping's block and buffers, and how they are set up.

#include <algorithm>

#include "isp/modules/agc3.hpp"

namespace talov7::isp {

// The one block that this version works on. `constinit` has it initialised before any code runs,
// so other static objects can refer to it in their own start-up.
constinit agc_priv_handle_3_t agc_priv_handle_3;
alignas(64) std::uint16_t blured_image[kAgc3BaseLayerSamples];
alignas(64) std::uint16_t image_hist[kY14Levels];
alignas(64) std::uint16_t limited_image_hist[kY14Levels];
// Entries have 32 bits because a running sum of 16-bit bins outgrows 16: 16384 bins of 65535 add
// up to 1073725440.
alignas(64) std::uint32_t cumulative_distribution_function[kY14Levels];
alignas(64) std::uint16_t linear_map_function[kY14Levels];
// The curves have static storage, so they last from one frame to the next until `startHistory`
// flattens them again.
alignas(64) std::uint16_t map_function_of_last_frame[kY14Levels];
alignas(64) std::uint16_t modified_map_function_of_last_frame[kY14Levels];
alignas(64) std::uint16_t map_function_of_current_frame[kY14Levels];
std::int16_t average_delta_array[kAgc3AverageDeltas];

namespace {

using agc3::Params;

// The strings are the words that the settings use for these modes. Renaming an enumerator must
// leave its string alone, or settings already written would no longer match.
constexpr Choice kGreyControls[] = {
    {"TURN_ON_GREY_CONTROL_MODE", TURN_ON_GREY_CONTROL_MODE},
    {"TURN_OFF_GREY_CONTROL_MODE", TURN_OFF_GREY_CONTROL_MODE},
};
constexpr Choice kBorders[] = {
    {"BORDER_V1", BORDER_V1},
    {"BORDER_V2", BORDER_V2},
};
// With FIXED_PLATFORM the platform values from `readPlatforms` stay in force. With
// DYNAMIC_PLATFORM they serve until the first adaptation overwrites them.
constexpr Choice kPlatformTypes[] = {
    {"FIXED_PLATFORM", FIXED_PLATFORM},
    {"DYNAMIC_PLATFORM", DYNAMIC_PLATFORM},
};
// The spelling "FLATFORM" belongs to the settings, so correcting it in these strings would break
// the match.
constexpr Choice kVacantModes[] = {
    {"USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE", USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE},
    {"USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE", USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE},
};
constexpr Choice kDpControls[] = {
    {"DP_FIXED_MODE", DP_FIXED_MODE},
    {"DP_HIGH_TEMP_MODE", DP_HIGH_TEMP_MODE},
    {"DP_LOW_TEMP_MODE", DP_LOW_TEMP_MODE},
};

// These keys lie directly in the version's section, not in a subsection. Each comes with its table
// of choices, which turns the word in the settings into the enumerator.
void readModes(Section section, Params& params) {
  section.read({
      {"grey_control", params.grey_control, kGreyControls},
      {"border", params.border, kBorders},
      {"platform_type", params.platform_type, kPlatformTypes},
      {"vacant_flatform_value_calculate_status", params.vacant_flatform_value_calculate_status, kVacantModes},
      {"dp_control", params.dp_control, kDpControls},
  });
}

// The two weight lists lie directly in the section and hold 8-bit numbers; the other values come
// from named subsections.
void readHistogram(Section section, Params& params) {
  section.readList<std::uint8_t>("weight_piecewise", params.weight_piecewise);
  section.readList<std::uint8_t>("weight_value", params.weight_value);
  section["down_sample"].read({
      {"gap_row", params.gap_row},
      {"gap_col", params.gap_col},
  });
  section["area_of_interest"].read({
      {"start_row", params.start_row},
      {"start_col", params.start_col},
      {"end_row", params.end_row},
      {"end_col", params.end_col},
  });
  section["frame_average"].read({
      {"average_current_frame", params.average_current_frame},
      {"average_last_frame", params.average_last_frame},
      {"average_frame_before_last_frame", params.average_frame_before_last_frame},
      {"average_array_length", params.average_array_length},
  });
  // Each key stands beside the member it fills, and nothing ties the two together. A key paired
  // with the wrong member of a fitting type would still compile, so check both halves when adding
  // or moving an entry.
  section["demarcation_point_value"].read({
      {"dynamic_map_demarcation_point_of_low_temperature",
       params.dynamic_map_demarcation_point_of_low_temperature},
      {"dynamic_map_demarcation_point_of_high_temperature",
       params.dynamic_map_demarcation_point_of_high_temperature},
      {"demarcation_point_between_low_and_high_temperature",
       params.demarcation_point_between_low_and_high_temperature},
      {"linear_map_demarcation_point_of_low_temperature",
       params.linear_map_demarcation_point_of_low_temperature},
      {"linear_map_demarcation_point_of_high_temperature",
       params.linear_map_demarcation_point_of_high_temperature},
      {"demarcation_point", params.demarcation_point},
      {"percentage_of_low_throw_point", params.percentage_of_low_throw_point},
      {"percentage_of_high_throw_point", params.percentage_of_high_throw_point},
      {"percentage_of_linear_map_begin_point", params.percentage_of_linear_map_begin_point},
      {"percentage_of_linear_map_end_point", params.percentage_of_linear_map_end_point},
      {"percentage_of_demarcation_point", params.percentage_of_demarcation_point},
  });
}

void readPlatforms(Section section, Params& params) {
  section["statistical_function"].read({
      {"weight_of_line", params.weight_of_line},
  });
  // In dynamic mode the high, low and vacant values are starting points, and PM1 and PM2 are
  // worked out anew from the maximum counts. The cut-off, the limits and the ratios are not
  // touched by the adaptation, so they hold in both modes.
  section["platform_value"].read({
      {"high_platform_value_of_low_temperature", params.high_platform_value_of_low_temperature},
      {"low_platform_value_of_low_temperature", params.low_platform_value_of_low_temperature},
      {"vacant_platform_value_of_low_temperature", params.vacant_platform_value_of_low_temperature},
      {"high_platform_value_of_high_temperature", params.high_platform_value_of_high_temperature},
      {"low_platform_value_of_high_temperature", params.low_platform_value_of_high_temperature},
      {"vacant_platform_value_of_high_temperature", params.vacant_platform_value_of_high_temperature},
      {"cut_off_platform_value", params.cut_off_platform_value},
      {"lower_limit_of_low_platform_value", params.lower_limit_of_low_platform_value},
      {"upper_limit_of_low_platform_value", params.upper_limit_of_low_platform_value},
      {"lower_limit_of_high_platform_value", params.lower_limit_of_high_platform_value},
      {"upper_limit_of_high_platform_value", params.upper_limit_of_high_platform_value},
      {"ratio_between_high_and_low_platform_value_of_low_temperature",
       params.ratio_between_high_and_low_platform_value_of_low_temperature},
      {"ratio_between_high_and_low_platform_value_of_high_temperature",
       params.ratio_between_high_and_low_platform_value_of_high_temperature},
      {"ratio_between_vacant_and_low_platform_value", params.ratio_between_vacant_and_low_platform_value},
      {"PM1", params.PM1},
      {"PM2", params.PM2},
  });
}

void readCurve(Section section, Params& params) {
  // With grey control off, the high platforms use the low temperature gain alone; with it on, each
  // interval uses its own.
  section["gain"].read({
      {"gain_max_of_low_temperature", params.gain_max_of_low_temperature},
      {"gain_max_of_high_temperature", params.gain_max_of_high_temperature},
  });
  // The sizes are divisors for the high platforms: `total_size` with grey control off, the two
  // area sizes with it on. A larger size therefore gives a lower platform.
  section["map_interval_size"].read({
      {"total_size", params.total_size},
      {"size_of_low_temperature_area", params.size_of_low_temperature_area},
      {"size_of_high_temperature_area", params.size_of_high_temperature_area},
      {"size_of_linear_map_area", params.size_of_linear_map_area},
      {"dark_saturation", params.dark_saturation},
      {"bright_saturation", params.bright_saturation},
      {"bos", params.bos},
  });
  section["time_noise_reduction"].read({
      {"infinite_impulse_response_of_steady_state", params.infinite_impulse_response_of_steady_state},
      {"infinite_impulse_response_of_dynamic_state", params.infinite_impulse_response_of_dynamic_state},
      {"infinite_impulse_response", params.infinite_impulse_response},
      {"threshold_of_infinite_impulse_response", params.threshold_of_infinite_impulse_response},
      {"infinite_impulse_response_of_demarcation_point",
       params.infinite_impulse_response_of_demarcation_point},
  });
  section.read({
      {"greyscale_number_threshold", params.greyscale_number_threshold},
      {"threshold_between_newdp_and_lastdp", params.threshold_between_newdp_and_lastdp},
      {"frame_index", params.frame_index},
  });
}

// Taking the array by reference makes its length part of the type, so a buffer of another length
// does not compile. The element type is deduced, as the cumulative table is wider than the maps.
template <typename T>
T* flatCurve(T (&curve)[kY14Levels]) {
  // Every level maps to 8192, the middle of the 14-bit range, so a blend with the previous curve
  // starts from middle grey instead of black.
  std::fill_n(curve, kY14Levels, kY14Levels / 2);
  return curve;
}

// Ties the block to its buffers and puts the curves into their starting state. The blurred image,
// the detail data, the deltas and the two histograms are only linked, so their contents stay as
// they are.
void startHistory(Params& params) {
  params.blured_image = blured_image;
  // This buffer belongs to `common_handle` and is taken as it stands now, so it has to be in place
  // before this runs.
  params.detail_data = common_handle.detail_data;
  params.average_delta_array = average_delta_array;
  params.image_hist = image_hist;
  params.limited_image_hist = limited_image_hist;
  params.linear_map_function = flatCurve(linear_map_function);
  params.map_function_of_last_frame = flatCurve(map_function_of_last_frame);
  params.modified_map_function_of_last_frame = flatCurve(modified_map_function_of_last_frame);
  params.cumulative_distribution_function = flatCurve(cumulative_distribution_function);
  params.map_function_of_current_frame = flatCurve(map_function_of_current_frame);
  // Comes after `readCurve`, which fills the same member from the settings, so that a set-up
  // starts counting at 0 whatever they say.
  params.frame_index = 0;
}

}  // namespace

// The callback does all the filling of the block, and `setUpAgc` supplies its section. The readers
// touch separate members and could change places, but `startHistory` has to stay last because it
// resets the frame index that `readCurve` reads.
int init_agc_handle_3(std::uint16_t* input, std::uint16_t* output) {
  Params& params = agc_priv_handle_3;
  return setUpAgc(AGC_VERSION_3, &params, input, output, [&](Section section) {
    readModes(section, params);
    readHistogram(section, params);
    readPlatforms(section, params);
    readCurve(section, params);
    startHistory(params);
  });
}

}  // namespace talov7::isp
