#pragma once

// K/B: each pixel's gain (K) and offset (B), how they are measured, and the correction that applies them.
// Every function gives 0, or an error line and -1; a step or a correction that lacks data gives its line and
// 0. Only version 0 exists, and the callbacks are never called.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

// K calibration

enum k_calibration_signal_t : std::uint32_t {
  K_SIGNAL_LOW,        ///< Add the frame to the average of the cold scene.
  K_SIGNAL_HIGH,       ///< Add it to that of the warm scene.
  K_SIGNAL_CALCULATE,  ///< Compute the gains, which uses the averages up.
  K_SIGNAL_IDLE,
};

struct k_calibration_priv_handle_t {
  std::uint32_t signal = K_SIGNAL_IDLE;  ///< Returns to idle when an average or the computation is complete.
  std::uint16_t frame_num = 0;           ///< Frames to an average.
  std::uint16_t low_count = 0;           ///< Frames in the running average.
  std::uint16_t high_count = 0;
  std::uint32_t* sum_high_vtemp = nullptr;  ///< By pixel: the running sum, then the average.
  std::uint32_t* sum_low_vtemp = nullptr;
};

/// The parameter ids: one byte for the signal, 16 bits for the count.
enum k_calibration_param_t : std::uint32_t { K_CALIBRATION_SIGNAL, K_CALIBRATION_FRAME_NUM };

extern isp_module_handle_t k_calibration_handle;
extern k_calibration_priv_handle_t k_calibration_priv_handle;

/// The module's output is the K table.
int k_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg);
int k_calibration_destroy(isp_module_handle_t* handle);
int k_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int k_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Takes the step that the signal names. A pixel's gain is the mean response over its own, in Q15; one that
/// does not rise with the temperature gets 0.
int k_calibration(isp_module_handle_t* handle);

/// Sets the handle up from "k_calibration" / "k_calibration_v1" of the configuration file; -2 without memory.
int init_k_calibration_handle(std::uint16_t* input);
int destroy_k_calibration_handle();

// B calibration

enum b_calibration_signal_t : std::uint32_t { B_SIGNAL_CALIBRATE, B_SIGNAL_IDLE };

struct b_calibration_priv_handle_t {
  std::uint32_t signal = B_SIGNAL_IDLE;        ///< Returns to idle when a cycle is complete.
  std::uint16_t wait_shutter_frame_count = 0;  ///< Frames skipped while the shutter settles.
  std::uint16_t when_shutter_frame_count = 0;  ///< Frames averaged after them.
  std::uint32_t* b_sum_data = nullptr;
  std::uint16_t frame_count = 0;  ///< Frames seen in the running cycle.
};

/// The parameter ids: 16 bits each.
enum b_calibration_param_t : std::uint32_t {
  B_CALIBRATION_SIGNAL,
  B_CALIBRATION_WAIT_SHUTTER_FRAME_COUNT,
  B_CALIBRATION_WHEN_SHUTTER_FRAME_COUNT,
};

extern isp_module_handle_t b_calibration_handle;
extern b_calibration_priv_handle_t b_calibration_priv_handle;

/// The B table: each pixel's value on the closed shutter; zeros after the set-up.
extern std::uint16_t* b_shutter_data;

/// The module's output is the B table.
int b_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg);
int b_calibration_destroy(isp_module_handle_t* handle);
int b_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int b_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Takes a frame, unless it is idle. The last frame of a cycle replaces the table and `pix_average`, its
/// mean.
int b_calibration(isp_module_handle_t* handle);

/// Makes `b_shutter_data` and sets the handle up from "b_calibration" / "b_calibration_v1"; -2 without
/// memory.
int init_b_calibration_handle(std::uint16_t* input);
int destroy_b_calibration_handle();

// K/B correction

struct kb_correction_priv_handle_t {
  std::uint16_t* k_data = nullptr;
  std::uint16_t* b_data = nullptr;
  std::uint32_t pix_offset = 0;  ///< `pix_average` in Q15; every correction refreshes it.
};

/// The parameter ids. Setting a table adopts the caller's array, and getting one writes its address.
enum kb_correction_param_t : std::uint32_t {
  KB_CORRECTION_K_DATA,
  KB_CORRECTION_B_DATA,
  KB_CORRECTION_PIX_OFFSET,  ///< 32 bits.
};

extern isp_module_handle_t kb_correction_handle;
extern kb_correction_priv_handle_t kb_correction_priv_handle;

int kb_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg);
int kb_correction_destroy(isp_module_handle_t* handle);
int kb_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int kb_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Output = (input − B) × K + `pix_average`, within 0 to 16383.
int kb_correction(isp_module_handle_t* handle);

/// Sets the handle up on the K table and `b_shutter_data`, so it follows `init_b_calibration_handle`. The
/// tear-down frees `b_shutter_data`.
int init_kb_correction_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_kb_correction_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
