#pragma once

// Dead pixels: finding and marking them, and replacing them by their neighbours.
// Every function gives 0, or an error line and -1; a detection or a correction that lacks data gives its line
// and 0. Only version 0 exists, and the callbacks are never called.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The bitmap: pixel i is bit i % 8 of byte i / 8, and 1 means good. The set-up loads it from its file.
extern std::uint8_t* dp_table;

struct dp_position {
  std::uint32_t dead_pixel_byte_index = 0;
  std::uint32_t dead_pixel_bit_index = 0;
};

/// Stores the pixel's bit: despite the name, 1 for a good pixel and 0 for a dead one.
int is_dp(const std::uint8_t* table, const dp_position* position, std::uint8_t* good);

/// Clears the pixel's bit.
int mark_the_pixel_as_dead_pixel(std::uint8_t* table, const dp_position* position);

// Detection

struct dp_calibration_priv_handle_t {
  std::uint16_t delta_threshold = 0;   ///< A gain this far from the smoothed gains (Q15) is a dead pixel's.
  std::uint8_t median_filter_num = 0;  ///< The windows of the smoothing.
  std::uint8_t mean_filter_num = 0;
};

/// The parameter ids, each as wide as its field.
enum dp_calibration_param_t : std::uint32_t {
  DP_CALIBRATION_DELTA_THRESHOLD,
  DP_CALIBRATION_MEDIAN_FILTER_NUM,
  DP_CALIBRATION_MEAN_FILTER_NUM,
};

extern isp_module_handle_t dp_calibration_handle;
extern dp_calibration_priv_handle_t dp_calibration_priv_handle;

/// The module's input is the K table, and its output the bytes of the bitmap.
int dp_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                        isp_callback_t callback, void* callback_arg);
int dp_calibration_destroy(isp_module_handle_t* handle);
int dp_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int dp_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Rewrites the whole bitmap from the gains, so pixels that were marked by hand become good again.
int dp_auto_calibration(isp_module_handle_t* handle);

/// Marks one pixel. One outside the image gives -1; one that is dead already gives an error line and 0.
int dp_manual_calibration(isp_module_handle_t* handle, std::uint16_t row, std::uint16_t col);

/// Makes and loads `dp_table`, and sets the handle up from "dp_calibration" / "dp_calibration_v1" of the
/// configuration file; -2 without memory. Pixels that the table's file does not reach are good.
int init_dp_calibration_handle(std::uint16_t* input);
int destroy_dp_calibration_handle();

// Correction

struct dp_correction_priv_handle_t {
  std::uint8_t* dp_table = nullptr;
  std::uint16_t fill_value = 0;      ///< For a pixel without a good neighbour; follows `pix_average`.
  std::uint8_t dp_cor_mean_num = 0;  ///< The side of the window; an even one acts as the next odd one.
};

/// The parameter ids, each as wide as its field.
enum dp_correction_param_t : std::uint32_t { DP_CORRECTION_FILL_VALUE, DP_CORRECTION_MEAN_NUM };

extern isp_module_handle_t dp_correction_handle;
extern dp_correction_priv_handle_t dp_correction_priv_handle;

int dp_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg);
int dp_correction_destroy(isp_module_handle_t* handle);
int dp_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int dp_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Copies the frame, with each dead pixel replaced by the mean of the good pixels in its window.
int dp_correction(isp_module_handle_t* handle);

/// Sets the handle up from "dp_correction" / "dp_correction_v1", on the `dp_table` that
/// `init_dp_calibration_handle` has made. The tear-down frees that table.
int init_dp_correction_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_dp_correction_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
