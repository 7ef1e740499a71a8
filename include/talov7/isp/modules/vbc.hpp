#pragma once

// Column stripe correction: removes a constant offset from each column of the image. Every function gives 0,
// or an error line and -1.

#include <cstdint>

#include "talov7/isp/modules/stripes.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

extern isp_module_handle_t vbc_handle;
extern stripe_priv_handle_t vbc_priv_handle;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int vbc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int vbc_destroy(isp_module_handle_t* handle);

/// The ids are those of `stripe_param_t`.
int vbc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int vbc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Measures the columns' offsets when a calibration is due, and adds the latest ones to the frame; the sums
/// wrap in 16 bits. Missing data gives an error line and 0, and leaves the output as it is.
int vbc_process(isp_module_handle_t* handle);

/// Sets `vbc_handle` up from "vbc" / "vbc_v1" of the configuration file, with every offset 0; -2 without
/// memory.
int init_vbc_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_vbc_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
