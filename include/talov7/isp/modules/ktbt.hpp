#pragma once

// Drift compensation: one gain and offset for each frame, chosen by the temperature of the focal plane.
// Every function gives 0, or an error line and -1.

#include <cstddef>
#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The length of a kt or bt table.
constexpr std::size_t kDriftEntries = 1201;
constexpr std::uint16_t kDriftTableBytes = kDriftEntries * sizeof(std::uint16_t);

struct ktbt_priv_handle_t {
  std::int16_t K_Temp = 0;       ///< From `vtemp` to the focal plane's temperature: the slope, Q14.
  std::int16_t B_Temp = 0;       ///< The intercept.
  std::uint16_t Address_CA = 0;  ///< The temperature just below entry 0 of the tables.
  std::uint16_t vtemp = 0;       ///< The sensor's reading of its focal plane.
  const std::uint16_t* kt_array = nullptr;
  std::uint16_t kt_len = 0;  ///< In bytes; only reported.
  const std::int16_t* bt_array = nullptr;
  std::uint16_t bt_len = 0;
};

/// The parameter ids: 16 bits each. A table of `kDriftEntries` is passed as itself and cannot be fetched.
enum ktbt_param_t : std::uint32_t {
  KTBT_K_TEMP,
  KTBT_B_TEMP,
  KTBT_ADDRESS_CA,
  KTBT_VTEMP,
  KTBT_KT_ARRAY,
  KTBT_KT_LEN,
  KTBT_BT_ARRAY,
  KTBT_BT_LEN,
};

extern isp_module_handle_t ktbt_handle;
extern ktbt_priv_handle_t ktbt_priv_handle;

/// The gains (Q14) and offsets (NUC values) in force.
extern std::uint16_t kt_array[kDriftEntries];
extern std::int16_t bt_array[kDriftEntries];

/// Installs the module in `handle`. Only version 0 exists.
int ktbt_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
              std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int ktbt_destroy(isp_module_handle_t* handle);

int ktbt_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int ktbt_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Compensates a frame and calls back. A missing table gives an error line, a frame of zeros and 0.
int ktbt_process(isp_module_handle_t* handle, int unused);

/// Sets `ktbt_handle` up from the kt and bt files; without either it is left empty. Entries that a short file
/// does not reach are 0.
int init_ktbt_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_ktbt_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
