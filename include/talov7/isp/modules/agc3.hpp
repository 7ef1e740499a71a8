#pragma once

// Dual-platform tone mapping, version 2 of the module in agc.hpp. It equalises the histogram of the image's
// base layer in two areas, a cold and a warm one, with each area's bins held between a low and a high
// "platform" value. Every function gives 0, or an error line and -1.

#include <cstddef>
#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// Whether each area gets an output interval of its own, on its side of the demarcation point.
enum grey_control_t : std::uint32_t { TURN_ON_GREY_CONTROL_MODE, TURN_OFF_GREY_CONTROL_MODE };

/// The bins outside the two areas keep their counts (1) or count nothing (2).
enum border_t : std::uint32_t { BORDER_V1, BORDER_V2 };

/// Whether the platform values stay as configured or follow the histogram.
enum platform_type_t : std::uint32_t { FIXED_PLATFORM, DYNAMIC_PLATFORM };

enum vacant_flatform_value_calculate_status_t : std::uint32_t {
  USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE,
  USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE,
};

/// How the demarcation point moves.
enum dp_control_t : std::uint32_t { DP_FIXED_MODE, DP_HIGH_TEMP_MODE, DP_LOW_TEMP_MODE };

constexpr std::size_t kAgc3DetailClasses = 8;
constexpr std::size_t kAgc3BaseLayerSamples = 49152;
constexpr std::size_t kAgc3AverageDeltas = 16;

/// Settings and state. Percentages count in 1/65536, ratios and weights in 1/256, and gains in 1/4.
struct agc_priv_handle_3_t {
  grey_control_t grey_control{};
  border_t border{};
  platform_type_t platform_type{};
  vacant_flatform_value_calculate_status_t vacant_flatform_value_calculate_status{};  ///< Chosen each frame.
  dp_control_t dp_control{};

  /// A pixel counts in the histogram with the weight of the first threshold that its detail is below.
  std::uint8_t weight_piecewise[kAgc3DetailClasses - 1] = {};
  std::uint8_t weight_value[kAgc3DetailClasses] = {};
  std::uint16_t* blured_image = nullptr;  ///< The base layer: the input less its detail.
  const std::int16_t* detail_data = nullptr;

  /// The histogram samples this area, without its end row and column, in these steps; 0 steps like 1. The
  /// area is clipped to the image, and to the rows that the base layer has room for.
  std::uint8_t gap_row = 0;
  std::uint8_t gap_col = 0;
  std::uint16_t start_row = 0;
  std::uint16_t start_col = 0;
  std::uint16_t end_row = 0;
  std::uint16_t end_col = 0;

  /// The mean of the base layer, and a ring of its last changes.
  std::uint16_t average_current_frame = 0;
  std::uint16_t average_last_frame = 0;
  std::uint16_t average_frame_before_last_frame = 0;
  std::int16_t* average_delta_array = nullptr;
  std::uint8_t average_array_length = 0;
  std::uint8_t average_array_index = 0;

  /// Input levels, found each frame: the ends of the two areas, their border, and the ends of the linear map.
  std::uint16_t dynamic_map_demarcation_point_of_low_temperature = 0;
  std::uint16_t dynamic_map_demarcation_point_of_high_temperature = 0;
  std::uint16_t demarcation_point_between_low_and_high_temperature = 0;
  std::uint16_t linear_map_demarcation_point_of_low_temperature = 0;
  std::uint16_t linear_map_demarcation_point_of_high_temperature = 0;

  /// The output level between the two areas.
  std::uint16_t demarcation_point = 0;

  /// The shares of the histogram that lie below those input levels.
  std::uint16_t percentage_of_low_throw_point = 0;
  std::uint16_t percentage_of_high_throw_point = 0;
  std::uint16_t percentage_of_linear_map_begin_point = 0;
  std::uint16_t percentage_of_linear_map_end_point = 0;
  std::uint16_t percentage_of_demarcation_point = 0;

  /// The work buffers of the same names.
  std::uint16_t* image_hist = nullptr;
  std::uint16_t* limited_image_hist = nullptr;
  std::uint16_t* linear_map_function = nullptr;
  std::uint16_t* map_function_of_last_frame = nullptr;
  std::uint16_t* modified_map_function_of_last_frame = nullptr;
  std::uint32_t* cumulative_distribution_function = nullptr;
  std::uint16_t* map_function_of_current_frame = nullptr;

  std::uint16_t weight_of_line = 0;  ///< Of the linear map against the cumulative curve.
  std::uint16_t maximum_count_of_low_temperature_area = 0;
  std::uint16_t maximum_count_of_high_temperature_area = 0;
  std::uint64_t tot = 0;        ///< The sum of the histogram.
  std::uint64_t total_pr1 = 0;  ///< The sums of the clipped histogram over the low and the high area.
  std::uint64_t total_pr2 = 0;

  /// A bin counts at most the high value and at least the low one; up to the cut-off, it counts the vacant
  /// one.
  std::uint16_t high_platform_value_of_low_temperature = 0;
  std::uint16_t low_platform_value_of_low_temperature = 0;
  std::uint16_t vacant_platform_value_of_low_temperature = 0;
  std::uint16_t high_platform_value_of_high_temperature = 0;
  std::uint16_t low_platform_value_of_high_temperature = 0;
  std::uint16_t vacant_platform_value_of_high_temperature = 0;
  std::uint16_t cut_off_platform_value = 0;

  /// What dynamic platform values are made from.
  std::uint16_t lower_limit_of_low_platform_value = 0;
  std::uint16_t upper_limit_of_low_platform_value = 0;
  std::uint16_t lower_limit_of_high_platform_value = 0;
  std::uint16_t upper_limit_of_high_platform_value = 0;
  std::uint16_t ratio_between_high_and_low_platform_value_of_low_temperature = 0;
  std::uint16_t ratio_between_high_and_low_platform_value_of_high_temperature = 0;
  std::uint16_t ratio_between_vacant_and_low_platform_value = 0;
  std::uint16_t PM1 = 0;  ///< The ceilings of the high values: 3/4 of each area's largest bin.
  std::uint16_t PM2 = 0;

  /// Output levels for each input level. The first also serves the linear map and the undivided interval.
  std::uint16_t gain_max_of_low_temperature = 0;
  std::uint16_t gain_max_of_high_temperature = 0;

  /// The sizes of the output intervals, found each frame.
  std::uint64_t total_size = 0;
  std::uint64_t size_of_low_temperature_area = 0;
  std::uint64_t size_of_high_temperature_area = 0;
  std::uint64_t size_of_linear_map_area = 0;

  std::uint16_t dark_saturation = 0;  ///< How far the output stays from 0, and from 16383.
  std::uint16_t bright_saturation = 0;
  std::uint16_t bos = 0;  ///< The ratio of the spare output range that lies below the curve.

  /// The weight of the new curve, in 1/65536: the dynamic one while `avrg_FIR`, the mean of the ring, is
  /// beyond the threshold (above a positive one, below a negative one), and the steady one otherwise.
  std::int16_t avrg_FIR = 0;
  std::uint32_t infinite_impulse_response_of_steady_state = 0;
  std::uint32_t infinite_impulse_response_of_dynamic_state = 0;
  std::uint32_t infinite_impulse_response = 0;
  std::int16_t threshold_of_infinite_impulse_response = 0;

  std::uint16_t infinite_impulse_response_of_demarcation_point = 0;  ///< The weight of its target.
  std::uint16_t greyscale_number_threshold = 0;  ///< Half as many occupied bins select the vacant ratio.
  std::uint16_t threshold_between_newdp_and_lastdp = 0;  ///< How far that target may be away.
  std::int32_t frame_index = 0;                          ///< Frames since the set-up.
  std::uint32_t level = 0;                               ///< Only stored.
};

/// The parameter ids of version 2, each in its field's type.
enum agc3_param_t : std::uint32_t {
  AGC3_LEVEL,
  AGC3_GREY_CONTROL,
  AGC3_BORDER,
  AGC3_PLATFORM_TYPE,
  AGC3_VACANT_STATUS,
  AGC3_DP_CONTROL,
  AGC3_GAP_ROW,
  AGC3_GAP_COL,
  AGC3_START_ROW,
  AGC3_START_COL,
  AGC3_END_ROW,
  AGC3_END_COL,
  AGC3_DEMARCATION_POINT,
  AGC3_LOW_THROW_PERCENTAGE,
  AGC3_HIGH_THROW_PERCENTAGE,
  AGC3_LINEAR_BEGIN_PERCENTAGE,
  AGC3_LINEAR_END_PERCENTAGE,
  AGC3_DEMARCATION_PERCENTAGE,
  AGC3_WEIGHT_OF_LINE,
  AGC3_CUT_OFF_PLATFORM,
  AGC3_LOW_PLATFORM_LOWER_LIMIT,
  AGC3_LOW_PLATFORM_UPPER_LIMIT,
  AGC3_HIGH_PLATFORM_LOWER_LIMIT,
  AGC3_HIGH_PLATFORM_UPPER_LIMIT,
  AGC3_LOW_TEMPERATURE_PLATFORM_RATIO,
  AGC3_HIGH_TEMPERATURE_PLATFORM_RATIO,
  AGC3_VACANT_PLATFORM_RATIO,
  AGC3_LOW_TEMPERATURE_GAIN,
  AGC3_HIGH_TEMPERATURE_GAIN,
  AGC3_DARK_SATURATION,
  AGC3_BRIGHT_SATURATION,
  AGC3_BOS,
  AGC3_STEADY_IIR,
  AGC3_DYNAMIC_IIR,
  AGC3_IIR,
  AGC3_IIR_THRESHOLD,
  AGC3_DEMARCATION_IIR,
  AGC3_GREYSCALE_NUMBER_THRESHOLD,
  AGC3_DEMARCATION_STEP_THRESHOLD,
};

extern agc_priv_handle_3_t agc_priv_handle_3;

/// The work buffers.
extern std::uint16_t blured_image[kAgc3BaseLayerSamples];
extern std::uint16_t image_hist[kY14Levels];
extern std::uint16_t limited_image_hist[kY14Levels];
extern std::uint32_t cumulative_distribution_function[kY14Levels];
extern std::uint16_t linear_map_function[kY14Levels];
extern std::uint16_t map_function_of_last_frame[kY14Levels];
extern std::uint16_t modified_map_function_of_last_frame[kY14Levels];
extern std::uint16_t map_function_of_current_frame[kY14Levels];
extern std::int16_t average_delta_array[kAgc3AverageDeltas];

/// Sets `agc_handle` up as version 2 from "agc" / "agc_v3" of the configuration file, and starts a new
/// history of curves. When it fails, the previous installation stays.
int init_agc_handle_3(std::uint16_t* input, std::uint16_t* output);

// The steps that follow the histogram in a frame. Each refuses a block without its work buffers, and a mode
// that does not exist.

/// Clips the histogram with the platform values. The other two names also say so in a debug line.
int calculate_limited_image_hist(agc_priv_handle_3_t* params);
int calculate_lilmited_histogram_with_new_platform_value(agc_priv_handle_3_t* params);
int calculate_lilmited_histogram_with_current_platform_value(agc_priv_handle_3_t* params);

/// Sums the clipped histogram into `total_pr1` and `total_pr2`.
int calculate_count_of_low_and_high_temperature_area(agc_priv_handle_3_t* params);

/// Makes new platform values from those sums, unless the platform is fixed.
int calculate_adaptive_histogram_plantform_value(agc_priv_handle_3_t* params);

/// Notes the last change of the frame average, and chooses the weight of the new curve.
int calculate_infinite_impulse_response(agc_priv_handle_3_t* params);

/// Builds this frame's curve from the linear map, the cumulative curve and, from frame 7 on, the last curve.
int calculate_map_function(agc_priv_handle_3_t* params);

/// Moves the demarcation point, but never out of the output range.
int modify_demarcation_point_according_dp_control(agc_priv_handle_3_t* params);

/// Maps an image through this frame's curve; a sample above 16383 is mapped like 16383.
int map_input_to_output_data(const agc_priv_handle_3_t* params, const ImageSize* size,
                             const std::uint16_t* input, std::uint16_t* output);

/// Makes this frame the last one.
int prepare_data_for_next_agc_operation(agc_priv_handle_3_t* params);

}  // namespace talov7::isp
#pragma GCC visibility pop
