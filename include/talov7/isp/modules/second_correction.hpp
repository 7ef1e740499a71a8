#pragma once

// Second correction: from one temperature of the map to that of a target with the user's emissivity,
// distance, ambient temperature and humidity. Every function gives 0, or an error line and -1.

#include <cstddef>
#include <cstdint>

#include "talov7/isp/core/records.hpp"
#include "talov7/isp/modules/env.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

constexpr std::size_t kCorrectTableWords = 3840;

/// The block of version 1, which corrects by the fourth-power law. The lengths are only reported.
struct second_correction_priv_handle_t {
  const std::uint16_t* nuc_table = nullptr;
  std::uint32_t nuc_table_len = 0;

  /// Transmittances by target temperature and distance: a correct table of generation 1 or 2.
  std::uint16_t* correct_table = nullptr;
  std::uint32_t correct_table_len = 0;

  env_param_t env_param;  ///< What the map has been corrected for already.
  float dist = 0;         ///< Metres.
  float ta = 0;           ///< Ambient temperature, °C.
  float tu = 0;           ///< Reflected temperature, °C; it does not affect this version.
  float ems = 0;          ///< Emissivity, 0 to 1.
  float hum = 0;          ///< Relative humidity, 0 to 1.
};

/// The block of version 0, which corrects NUC values. Only a caller's own handle uses it.
struct second_correction_v0_priv_handle_t {
  const std::uint16_t* nuc_table = nullptr;
  std::uint32_t nuc_table_len = 0;
  const std::uint16_t* correct_table = nullptr;  ///< 4 humidities × 14 ambient temperatures × 64 distances.
  const double* dist_table = nullptr;            ///< The 64 distances, ascending.
  const double* temp_table = nullptr;            ///< The 14 ambient temperatures.
  env_param_t env_param;
  float dist = 0;
  float ta = 0;
  float tu = 0;
  float ems = 0;
  float hum = 0;
};

/// The parameter ids of version 1: a float each.
enum second_cor_param_t : std::uint32_t {
  SECOND_COR_DIST,
  SECOND_COR_TA,
  SECOND_COR_TU,
  SECOND_COR_EMS,
  SECOND_COR_HUM,
};

/// Those of version 0. The two lists are passed as themselves and cannot be fetched.
enum second_cor_v0_param_t : std::uint32_t {
  SECOND_COR_V0_DIST_TABLE,
  SECOND_COR_V0_TEMP_TABLE,
  SECOND_COR_V0_DIST,
  SECOND_COR_V0_TA,
  SECOND_COR_V0_TU,
  SECOND_COR_V0_EMS,
  SECOND_COR_V0_HUM,
};

extern isp_module_handle_t second_correction_handle;
extern second_correction_priv_handle_t second_correction_priv_handle;
extern std::uint16_t second_cor_correct_table[kCorrectTableWords];

/// Installs the module in `handle`. It works on single values, so the buffers may be null.
int second_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                           common_handle_t* common, std::uint16_t* input, std::uint16_t* output);
int second_correction_destroy(isp_module_handle_t* handle);

int second_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int second_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Corrects a temperature; both are in °C. Only a handle that is not set up gives -1: any other failure gives
/// error lines and 0, and leaves `*dst_temp` as it is.
int second_correction_process(isp_module_handle_t* handle, int unused, float real_temp, float* dst_temp);

/// Sets `second_correction_handle` up as version 1, from "second_correction" / "second_correction_v2" of the
/// configuration file and from its transmittance file; without either it is left empty. The caller supplies
/// the block's NUC-T table.
int init_second_correction_handle();
int destroy_second_correction_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
