#pragma once

// Environment correction: takes the target's emissivity, the air and the surroundings out of a frame of NUC
// values. Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// What lies between a target and the camera. With the defaults there is nothing to correct.
struct env_param_t {
  std::uint32_t ems = 16384;  ///< Emissivity, Q14, 1 to 16384.
  std::uint32_t tau = 16384;  ///< Transmittance of the air, Q14, up to 16384.
  std::int32_t ta = 4800;     ///< Temperature of the air, 1/16 K.
  std::int32_t tu = 4800;     ///< Temperature of what the target reflects, 1/16 K.
};

struct env_priv_handle_t {
  env_param_t env_param;
  const std::uint16_t* nuc_table = nullptr;
  std::uint16_t nuc_table_len = 0;  ///< In entries; only reported.
};

/// The parameter ids: 32 bits each, but 16 for the length. The NUC-T table is passed as itself and cannot be
/// fetched.
enum env_param_id_t : std::uint32_t {
  ENV_EMS,
  ENV_TAU,
  ENV_TA,
  ENV_TU,
  ENV_NUC_TABLE,
  ENV_NUC_TABLE_LEN,
};

extern isp_module_handle_t env_handle;
extern env_priv_handle_t env_priv_handle;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int env_correct_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                     std::uint16_t* input, std::uint16_t* output, isp_callback_t callback,
                     void* callback_arg);
int env_correct_destroy(isp_module_handle_t* handle);

int env_correct_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int env_correct_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Corrects a frame. A parameter out of range or an unusable table gives an error line, a frame of zeros and
/// 0.
int env_correct_process(isp_module_handle_t* handle, int unused);

/// Sets `env_handle` up with the default parameters, and reads the NUC-T file into `nuc_table`.
int init_env_correct_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_env_correct_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
