#pragma once

// Gamma: maps the image through a fixed curve, made of three knees (version 0) or looked up in a table
// (version 1). Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

enum gamma_version_t : std::uint32_t { GAMMA_VERSION_KNEES, GAMMA_VERSION_TABLE };

/// The corners of a line from (0, 0) to (1023, 1023). A valid set has 0 < x1 < x2 < x3 < 1023, and each y
/// from 1 to 1022.
struct gamma_knees_t {
  std::uint16_t x1 = 0;
  std::uint16_t y1 = 0;
  std::uint16_t x2 = 0;
  std::uint16_t y2 = 0;
  std::uint16_t x3 = 0;
  std::uint16_t y3 = 0;
};

struct gamma_priv_handle_t {
  float strength = 0;                    ///< Version 1: from 0, the input, to 1, the table's value.
  const std::uint16_t* table = nullptr;  ///< Version 1: at least 16384 entries.
  gamma_knees_t knees;                   ///< Version 0.
};

/// The parameter ids of version 0: 16 bits each, and six such values for the last. An invalid set of knees
/// gives an error line, but is stored, with the result 0.
enum gamma_knee_param_t : std::uint32_t {
  GAMMA_X1,
  GAMMA_Y1,
  GAMMA_X2,
  GAMMA_Y2,
  GAMMA_X3,
  GAMMA_Y3,
  GAMMA_ALL_KNEES,
};

/// The parameter ids of version 1. Setting the table takes the caller's own array; getting writes its
/// address.
enum gamma_table_param_t : std::uint32_t { GAMMA_STRENGTH, GAMMA_TABLE };

extern isp_module_handle_t gamma_handle;
extern gamma_priv_handle_t gamma_priv_handle;

/// The table that the set-up of `TQISPClient` loads from the gamma file.
extern std::uint16_t* gamma_table;

/// Installs the module in `handle`. The callback is never called.
int gamma_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
               std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int gamma_destory(isp_module_handle_t* handle);

int gamma_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int gamma_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Maps the input to the output; a sample above 16383 is mapped like 16383. A missing buffer or table gives
/// an error line and 0.
int gamma_process(isp_module_handle_t* handle);

/// Sets `gamma_handle` up as version 1, with `gamma_table` at strength 0.
int init_gamma_handle(std::uint16_t* input, std::uint16_t* output);

/// Empties `gamma_handle` and frees `gamma_table`; 0.
int destory_gamma_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
