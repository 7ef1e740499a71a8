#pragma once

// Spatial noise reduction by the image library's filter. Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The filter reads neither word.
struct snr_priv_handle_t {
  std::uint32_t user_word = 0;
  std::uint32_t reserved = 0;
};

/// The parameter ids: 32 bits each. The reserved word cannot be set.
enum snr_param_t : std::uint32_t { SNR_RESERVED, SNR_USER_WORD };

extern isp_module_handle_t snr_handle;
extern snr_priv_handle_t snr_priv_handle;

/// Installs the module in `handle`. Only version 0 exists.
int snr_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int snr_destroy(isp_module_handle_t* handle);

int snr_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int snr_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Filters the input into the output and calls the callback. Another version than 0 gives an error line and
/// 0, and only calls the callback.
int snr_process(isp_module_handle_t* handle);

/// Sets `snr_handle` up. The configuration file must be readable, although it holds nothing for the module.
int init_snr_handle(std::uint16_t* input, std::uint16_t* output);
int destory_snr_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
