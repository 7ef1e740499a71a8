#pragma once

// Detail extraction: the detail layer is the image less its Gaussian blur. Every function gives 0, or an
// error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

struct detail_extract_priv_handle_t {
  std::uint32_t size = 0;  ///< The side of the blur's window: odd, and at most `kMaxGaussianSize`.
  float sigma = 0;         ///< In pixels, above 0. Side 3 has fixed weights.
};

/// The parameter ids, each in its field's type.
enum detail_extract_param_t : std::uint32_t { DETAIL_EXTRACT_SIZE, DETAIL_EXTRACT_SIGMA };

extern isp_module_handle_t detail_extract_handle;
extern detail_extract_priv_handle_t detail_extract_priv_handle;

/// Installs the module in `handle`; the output's samples are signed. Only version 0 exists, and the callback
/// is never called.
int detail_extract_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                        isp_callback_t callback, void* callback_arg);
int detail_extract_destroy(isp_module_handle_t* handle);

int detail_extract_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int detail_extract_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Gives the result of `rozid_y14_image_extract_detail` on the handle's buffers.
int detail_extract_process(isp_module_handle_t* handle);

/// Writes the detail layer of an image; -2 without memory. An unusable side or sigma fails with a layer of 0.
int rozid_y14_image_extract_detail(const std::uint16_t* input, const ImageSize* size,
                                   const detail_extract_priv_handle_t* params, std::int16_t* output);

/// Sets `detail_extract_handle` up from "detail_extract" / "detail_extract_v1" of the configuration file,
/// with the `detail_data` of `common_handle` as its output.
int init_detail_extract_handle(std::uint16_t* input);
int destroy_detail_extract_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
