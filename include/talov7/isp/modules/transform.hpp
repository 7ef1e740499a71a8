#pragma once

// Transform: turns, mirrors and flips the image. Each transform type given to it adds to a state, and every
// frame gets the whole state: first the rotation, then the mirror, then the flip. Every function gives 0, or
// an error line and -1.

#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

enum transform_type_t : std::uint32_t {
  ROTATE_RIGHT,  ///< A quarter turn clockwise.
  ROTATE_LEFT,
  ROTATE_180_DEGREE,
  MIRROR,          ///< Left and right swap.
  FLIP,            ///< Top and bottom swap.
  TRANSFORM_IDLE,  ///< Clears the state.
};

struct transform_frame_info_t {
  std::uint16_t height = 0;
  std::uint16_t width = 0;
};

struct transform_priv_handle_t {
  src_format_t src_format = SRC_FMT_Y14;
  transform_type_t current_transform_type = ROTATE_RIGHT;  ///< The last one given; no frame reads it.
  transform_frame_info_t transform_dst_frame_info;         ///< The size of the last output.
  std::uint8_t total_rotate_status = 0;                    ///< Clockwise quarter turns, 0 to 3.
  std::uint8_t total_flip_status = 0;                      ///< Only 1 flips.
  std::uint8_t total_mirror_status = 0;                    ///< Only 1 mirrors.
};

/// The parameter ids, one byte each.
enum transform_param_t : std::uint32_t {
  TRANSFORM_SRC_FORMAT,
  TRANSFORM_TYPE,  ///< Setting a `transform_type_t` adds it to the state.
};

extern isp_module_handle_t transform_handle;
extern transform_priv_handle_t transform_priv_handle;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int transform_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                   std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int transform_destroy(isp_module_handle_t* handle);

int transform_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int transform_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Applies the state to the input; the output may be the same buffer. It refuses a format that overflows one
/// of the ISP's own buffers. An unknown format or rotation gives error lines and 0, and writes nothing.
int transform_process(isp_module_handle_t* handle, int unused);

/// Applies the block's state to a frame of three bytes a pixel; a quarter turn swaps the sides of `size`.
/// -2 without memory.
int transform_rgb_bgr_yuv444_data(const std::uint8_t* source, std::uint8_t* destination, ImageSize* size,
                                  const transform_priv_handle_t* params);

/// Copies a frame of 16-bit samples.
int y16_data_copy_src_to_dst(const std::uint16_t* source, std::uint16_t* destination, const ImageSize* size);

/// Sets `transform_handle` up from "transform" / "transform_v1" of the configuration file.
int init_transform_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_transform_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
