#pragma once

// The housing pattern, or cover: the glow of housing and optics, which the shutter does not see. It is
// measured once and removed from every frame, with an intensity that follows what is left of it. Every
// function gives 0, or an error line and -1; a calibration or a correction that lacks data gives its lines
// and 0. Only version 0 exists, and the callbacks are never called.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The pattern: what it adds to each pixel, relative to the centre. The set-up loads it from its file.
extern std::int16_t* cover_data;

/// Its `calculate_cover_gradient`.
extern std::int32_t* cover_gradient;

/// Stores source − offset, as a signed 16-bit value within ±511, for `count` samples.
int quantify_cover_image(std::int16_t* destination, const std::uint16_t* source, std::uint16_t offset,
                         std::uint32_t count);

// Calibration

/// The sides of the two smoothing windows, and that of the window which gives the centre's level.
struct rmvc_calibration_priv_handle_t {
  std::uint8_t rmvc_median_filter_num = 0;
  std::uint8_t rmvc_mean_filter_num = 0;
  std::uint8_t rmvc_center_mean_filter_num = 0;
  std::int32_t* cover_gradient = nullptr;
};

/// The parameter ids: one byte each.
enum rmvc_calibration_param_t : std::uint32_t {
  RMVC_MEDIAN_FILTER_NUM,
  RMVC_MEAN_FILTER_NUM,
  RMVC_CENTER_MEAN_FILTER_NUM,
};

extern isp_module_handle_t rmvc_calibration_handle;
extern rmvc_calibration_priv_handle_t rmvc_calibration_priv_handle;

/// The module's output is the pattern, whose values are signed.
int rmvc_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                          common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                          isp_callback_t callback, void* callback_arg);
int rmvc_calibration_destroy(isp_module_handle_t* handle);
int rmvc_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int rmvc_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Replaces the pattern and its gradients by those of the input, a frame of a uniform scene.
int rmvc_calibration(isp_module_handle_t* handle);

/// Makes and loads the two tables, and sets the handle up from "rmvc_calibration" / "rmvc_calibration_v1" of
/// the configuration file; -2 without memory. Without the pattern's file there is no pattern.
int init_rmvc_calibration_handle(std::uint16_t* input);
int destroy_rmvc_calibration_handle();

// Correction

/// Intensities are in Q10: 1024 removes the pattern once.
struct rmvc_correction_priv_handle_t {
  /// A gradient above this many times the pattern's is the scene's.
  std::uint8_t max_gradient_cover_frame = 0;
  std::int64_t max_cover_gain_delta = 0;  ///< Quadrants this far apart lose their lowest and their highest.
  std::uint16_t step_threshold = 0;       ///< The most that the intensity changes in a frame.
  std::int64_t new_intensity = 0;         ///< A copy of the next one, within ±32767.
  std::int64_t old_intensity = 0;         ///< For the next frame.
  std::int32_t* cover_gradient = nullptr;
  std::int16_t* cover_data = nullptr;
};

/// The parameter ids, each as wide as its field.
enum rmvc_correction_param_t : std::uint32_t {
  RMVC_MAX_GRADIENT_COVER_FRAME,
  RMVC_MAX_COVER_GAIN_DELTA,
  RMVC_STEP_THRESHOLD,
};

extern isp_module_handle_t rmvc_correction_handle;
extern rmvc_correction_priv_handle_t rmvc_correction_priv_handle;

int rmvc_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                         common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                         isp_callback_t callback, void* callback_arg);
int rmvc_correction_destroy(isp_module_handle_t* handle);
int rmvc_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int rmvc_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Removes the pattern from a frame, then adjusts the intensity for the next.
int rmvc_correction(isp_module_handle_t* handle);

/// Sets the handle up from "rmvc_correction" / "rmvc_correction_v1", on the two tables that
/// `init_rmvc_calibration_handle` has made; -2 without a buffer. The tear-down frees the tables.
int init_rmvc_correction_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_rmvc_correction_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
