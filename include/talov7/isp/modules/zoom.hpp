#pragma once

// Zoom: magnifies a frame by bilinear interpolation. Destination pixel (i, j) lies at (i / y, j / x) of the
// source, so the last rows and columns fade into a border of zeros. Every function gives 0, or an error line
// and -1.

#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The destination has the source's columns times x and its rows times y, both truncated.
struct zoom_priv_handle_t {
  float x_magnification_power = 0;
  float y_magnification_power = 0;
  src_format_t src_format = SRC_FMT_Y14;
  std::uint16_t org_frame_height = 0;  ///< The source's size has no parameter ids: the caller writes it.
  std::uint16_t org_frame_width = 0;
};

/// The parameter ids: a float for each power, one byte for the format.
enum zoom_param_t : std::uint32_t {
  ZOOM_X_MAGNIFICATION_POWER,
  ZOOM_Y_MAGNIFICATION_POWER,
  ZOOM_SRC_FORMAT,
};

extern isp_module_handle_t zoom_handle;
extern zoom_priv_handle_t zoom_priv_handle;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int zoom_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int zoom_destroy(isp_module_handle_t* handle);

int zoom_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int zoom_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Zooms the input into the output, which may be the same buffer. It refuses powers that are negative or not
/// finite, that give more than 256 times the source's pixels, or that overflow one of the ISP's own buffers.
/// An unknown format gives an error line and 0, and writes nothing.
int zoom_process(isp_module_handle_t* handle, int unused);

/// Copies a frame of three bytes a pixel into `filled`, inside a border of zeros one pixel wide.
int fill_rgb_bgr_yuv444_data_boundary(std::uint8_t* filled, const FrameSize* source_size,
                                      const std::uint8_t* source, FrameSize* filled_size);

/// Interpolates a destination from such a bordered frame, by the block's powers, which must be above 0.
int map_rgb_bgr_yuv444_data_filled_array_to_dst_rgb_bgr_yuv444_data(const std::uint8_t* filled,
                                                                    const FrameSize* destination_size,
                                                                    std::uint8_t* destination,
                                                                    const zoom_priv_handle_t* params,
                                                                    const FrameSize* filled_size);

/// Sets `zoom_handle` up from "zoom" / "zoom_v1" of the configuration file.
int init_zoom_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_zoom_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
