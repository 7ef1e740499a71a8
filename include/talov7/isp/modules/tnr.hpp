#pragma once

// Temporal noise reduction. Version 0 blends each pixel with its past by how much it changed. Version 1,
// which the set-up installs, first steadies the mean of each row (the band step) and then blends the low and
// the high frequencies of each pixel apart (the pixel step). Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The previous frame's share after a change: `kmax` up to `delta_min` counts, `kmin` from `delta_max` on,
/// and a straight line between.
struct IIR_COEF {
  float kmax = 0;
  float kmin = 0;
  std::uint16_t delta_max = 0;
  std::uint16_t delta_min = 0;
};

struct MatrixSize {
  std::uint16_t height = 0;
  std::uint16_t width = 0;
};

/// The means of a row's still pixels, in this frame and in the previous output.
struct RowAverages {
  std::uint16_t current = 0;
  std::uint16_t last = 0;
};

struct Temporal_horizontal_band_correction {
  std::uint16_t threshold_diff = 0;  ///< A pixel that changed by fewer counts is still.
  float threshold_num_ratio = 0;     ///< A row with a smaller share of still pixels is left alone.
  IIR_COEF iir_coef;
};

/// Each list holds its window's height × width weights, row after row.
struct Temporal_pixel_correction {
  std::uint8_t* weights_of_small_matrix = nullptr;
  std::uint8_t* weights_of_big_matrix = nullptr;
  MatrixSize big_matrix_size;
  MatrixSize small_matrix_size;
  IIR_COEF low_frequency_component_small_matrix_delta_iir_coef;
  IIR_COEF low_frequency_component_big_matrix_delta_iir_coef;
  IIR_COEF high_frequency_component_pixel_delta_delta_iir_coef;
  IIR_COEF high_frequency_component_small_matrix_delta_iir_coef;
};

/// The parameter block of version 1. The frames have the size of the image.
struct tnr_priv_handle_t {
  Temporal_horizontal_band_correction band;
  float* iir_row_array = nullptr;  ///< The latest coefficient of each row.
  Temporal_pixel_correction pixel;
  std::uint16_t* last_frame_filtered_data_of_small_matrix = nullptr;
  std::uint16_t* last_frame_filtered_data_of_big_matrix = nullptr;
  std::uint16_t* current_frame_filtered_data_of_small_matrix = nullptr;
  std::uint16_t* current_frame_filtered_data_of_big_matrix = nullptr;
  std::uint16_t* last_frame = nullptr;  ///< The previous output.
  std::uint16_t* current_frame = nullptr;
  std::uint32_t frame_count = 0;
};

/// The parameter ids of version 1, each passed in its field's type. A curve takes four ids from the one named
/// here: `kmax`, `kmin`, `delta_max`, `delta_min`.
enum tnr_param_t : std::uint32_t {
  TNR_BAND_THRESHOLD_DIFF = 1,
  TNR_BAND_THRESHOLD_NUM_RATIO = 2,
  TNR_BAND_CURVE = 3,
  TNR_LOW_SMALL_MATRIX_CURVE = 7,
  TNR_LOW_BIG_MATRIX_CURVE = 11,
  TNR_HIGH_SMALL_MATRIX_CURVE = 15,
  TNR_HIGH_PIXEL_CURVE = 19,
};

/// The parameter block of version 0, which its caller supplies. A weight is the past's share in 1/65536.
struct tnr_v0_priv_handle_t {
  std::uint32_t reserved = 0;
  std::uint16_t small_change_weight = 0;  ///< Below the lower threshold.
  std::uint16_t large_change_weight = 0;  ///< Above the upper threshold.
  std::uint16_t upper_threshold = 0;
  std::uint16_t lower_threshold = 0;
  std::uint16_t* previous_frame = nullptr;  ///< Updated by every frame.
};

/// The parameter ids of version 0: 32 bits each, but the lower threshold is set from one byte and got as 16
/// bits. The reserved word cannot be set.
enum tnr_v0_param_t : std::uint32_t {
  TNR_V0_RESERVED,
  TNR_V0_SMALL_CHANGE_WEIGHT,
  TNR_V0_LARGE_CHANGE_WEIGHT,
  TNR_V0_UPPER_THRESHOLD,
  TNR_V0_LOWER_THRESHOLD,
};

extern isp_module_handle_t tnr_handle;
extern tnr_priv_handle_t tnr_priv_handle;

/// The buffers of the set-up, which `tnr_priv_handle` points to.
extern float* iir_row_array;
extern std::uint16_t* last_frame;
extern std::uint16_t* current_frame;
extern std::uint16_t* last_frame_filtered_data_of_small_matrix;
extern std::uint16_t* last_frame_filtered_data_of_big_matrix;
extern std::uint16_t* current_frame_filtered_data_of_small_matrix;
extern std::uint16_t* current_frame_filtered_data_of_big_matrix;

/// Installs the module in `handle`, with the parameter block of that version.
int tnr_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int tnr_destroy(isp_module_handle_t* handle);

int tnr_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int tnr_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Filters one frame with the handle's version and calls the callback. A step that fails gives its error
/// lines, and the result is still 0.
int tnr_process(isp_module_handle_t* handle);

/// Sets `tnr_handle` up as version 1 from "tnr" / "tnr_v2" of the configuration file, without any history; -2
/// without memory. A window with an even side or a list of the wrong length becomes the pixel alone.
int init_tnr_handle(std::uint16_t* input, std::uint16_t* output);
int destory_tnr_handle();

// The steps of `tnr_process`. They take no lock: use them on a block of your own, or while the ISP is idle. A
// row or a position must lie inside the image, and `index` is y × width + x.

/// Version 0, and its weight for a change of `delta` counts (65535 without a block).
int tnr_process1(const std::uint16_t* input, std::uint16_t* output, std::uint32_t count,
                 tnr_v0_priv_handle_t* priv);
std::uint16_t tnr_k_cal(const tnr_v0_priv_handle_t* priv, std::uint16_t delta);

/// Version 1. The first frame passes unchanged and starts the history.
int tnr_process2(const std::uint16_t* input, std::uint16_t* output, ImageSize size, tnr_priv_handle_t* priv);

/// Makes the output and the current means the history.
int prepare_data_for_next_tnr_process(const std::uint16_t* output, std::uint32_t count,
                                      tnr_priv_handle_t* priv);

/// The value of a curve.
int calculate_iir_coef(const IIR_COEF* curve, std::uint16_t delta, float* result);

/// The weighted mean of one window, outside the frame repeating the border; 0 when the weights add up to 0.
int using_matrix_to_filter_data(const std::uint16_t* frame, ImagePoint position, ImageSize size,
                                const std::uint8_t* weights, MatrixSize matrix_size, std::uint16_t* result);

/// Both means of `current_frame` at one pixel, and at every pixel.
int filter_frame_data(tnr_priv_handle_t* priv, ImageSize size, ImagePoint position, std::uint32_t index);
int use_matrix_filter_first_frame(tnr_priv_handle_t* priv, ImageSize size);

/// The band step from `current_frame` and `last_frame`; the output may be `current_frame`.
int correct_temporal_horizontal_band_process(tnr_priv_handle_t* priv, ImageSize size, std::uint16_t* output);

/// The same for one row: its changes; its coefficient and means; its pixels in the output frame.
int calculate_row_diff_between_last_frame_and_current_frame(const tnr_priv_handle_t* priv, std::uint16_t row,
                                                            ImageSize size, std::int16_t* diff);
int calculate_iir_coef_and_row_average_according_height_diff(const std::int16_t* diff,
                                                             tnr_priv_handle_t* priv, ImageSize size,
                                                             std::uint16_t row, RowAverages* averages);
int correct_temporal_horizontal_band_according_iir(const RowAverages* averages, const tnr_priv_handle_t* priv,
                                                   ImageSize size, std::uint16_t row, std::uint16_t* output);

/// The pixel step from `current_frame` into the output frame, for every pixel and for one.
int correct_temporal_pixel_process(tnr_priv_handle_t* priv, ImageSize size, std::uint16_t* output);
int correct_pixel_by_pixel(tnr_priv_handle_t* priv, ImageSize size, ImagePoint position,
                           std::uint16_t* output);

/// The previous frame's share of a pixel's low and high frequencies, and the sample that they give.
int calculate_low_frequency_component(const tnr_priv_handle_t* priv, std::uint32_t index, float* result);
int calculate_high_frequency_component(const tnr_priv_handle_t* priv, std::uint32_t index, float* result);
int correct_pixel_output_with_iir_coef_calculated(float low, float high, const tnr_priv_handle_t* priv,
                                                  std::uint32_t index, std::uint16_t* sample);

}  // namespace talov7::isp
#pragma GCC visibility pop
