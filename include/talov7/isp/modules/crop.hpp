#pragma once

// Crop: copies a window out of a larger frame. Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

struct crop_priv_handle_t {
  std::uint16_t start_row = 0;
  std::uint16_t start_col = 0;
  std::uint16_t crop_row_size = 0;
  std::uint16_t crop_col_size = 0;
  src_format_t src_format = SRC_FMT_Y14;
  FrameSize source;  ///< Has no parameter id: the caller writes it.
};

/// The parameter ids: 16 bits each, but one byte for the format.
enum crop_param_t : std::uint32_t {
  CROP_START_ROW,
  CROP_START_COL,
  CROP_ROW_SIZE,
  CROP_COL_SIZE,
  CROP_SRC_FORMAT,
};

extern isp_module_handle_t crop_handle;
extern crop_priv_handle_t crop_priv_handle;

/// The output of the crop after the zoom. The first set-up allocates it, for the life of the process.
extern std::uint16_t* crop_output_data;
constexpr std::size_t kCropOutputSamples = 786432;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int crop_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int crop_destroy(isp_module_handle_t* handle);

int crop_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int crop_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Copies the window from the input to the output, which may be the same buffer. A window beyond the source
/// or an unknown format gives an error line and 0, and copies nothing.
int crop_process(isp_module_handle_t* handle, int unused);

/// Copies the block's window out of a frame of three bytes a pixel.
int crop_rgb_bgr_yuv444_data(const crop_priv_handle_t* params, const FrameSize* source_size,
                             const std::uint8_t* source, std::uint8_t* destination);

/// Sets `crop_handle` up from "crop" / "crop_v1" of the configuration file; -2 without memory.
int init_crop_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_crop_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
