#pragma once

// Digital detail enhancement: adds the detail layer to the tone-mapped image, with a coefficient that is low
// for noise, highest for texture and falls again for strong edges. Every function gives 0, or an error line
// and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// Three plateaus over the size of a detail, joined by straight lines.
struct dde_priv_handle_t {
  float startCoef = 0;  ///< Up to `startMinThd`.
  float maxCoef = 0;    ///< From `startMaxThd` to `endMaxThd`.
  float endCoef = 0;    ///< From `endMinThd` on.
  std::int32_t startMinThd = 0;
  std::int32_t startMaxThd = 0;
  std::int32_t endMaxThd = 0;
  std::int32_t endMinThd = 0;
  std::uint32_t level = 0;  ///< The last preset.
};

/// The parameter ids, each in its field's type. The level goes through `dde_set_level`.
enum dde_param_t : std::uint32_t {
  DDE_LEVEL,
  DDE_START_COEF,
  DDE_MAX_COEF,
  DDE_END_COEF,
  DDE_START_MIN_THD,
  DDE_START_MAX_THD,
  DDE_END_MAX_THD,
  DDE_END_MIN_THD,
};

extern isp_module_handle_t dde_handle;
extern dde_priv_handle_t dde_priv_handle;

/// Installs the module in `handle`. Only version 0 exists. The callback ends every frame.
int dde_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int dde_destroy(isp_module_handle_t* handle);

/// Applies a preset from 0 to 4, which makes all three coefficients 10 to 50.
int dde_set_level(isp_module_handle_t* handle, std::uint32_t level);

int dde_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int dde_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Enhances the input with the `detail_data` of the common handle. Missing data gives an error line and 0.
int dde_process(isp_module_handle_t* handle);

/// The coefficient of one detail, of either sign.
int rozid_dde_coefficient_calculate(std::int32_t detail, const dde_priv_handle_t* params, float* coefficient);

/// Each of `count` output samples is input + coefficient × detail, truncated and limited to 14 bits.
int dde1_process(const std::uint16_t* input, const std::int16_t* detail, std::uint32_t count,
                 const dde_priv_handle_t* params, std::uint16_t* output);

/// Sets `dde_handle` up from "dde" / "dde_v1" of the configuration file.
int init_dde_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_dde_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
