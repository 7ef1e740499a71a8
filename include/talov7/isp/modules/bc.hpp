#pragma once

// Brightness and contrast: maps each sample through two tables of 16384 entries, each built from a level of
// 0 to 255. Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The level whose table changes nothing.
constexpr std::uint8_t kNeutralLevel = 128;

struct bc_priv_handle_t {
  std::uint8_t brightness_level = 0;  ///< The level that the table was built for.
  std::uint8_t contrast_level = 0;
  std::uint16_t* brightness_table = nullptr;
  std::uint16_t* contrast_table = nullptr;
};

/// The parameter ids. A level is set from 16 bits and got as one byte; a new one rebuilds its table. Setting
/// a table makes the caller's own array the table; it cannot be got.
enum bc_param_t : std::uint32_t {
  BC_BRIGHTNESS_LEVEL,
  BC_CONTRAST_LEVEL,
  BC_BRIGHTNESS_TABLE,
  BC_CONTRAST_TABLE,
};

extern isp_module_handle_t bc_handle;
extern bc_priv_handle_t bc_priv_handle;

/// The tables of `bc_handle`, from its set-up to its tear-down.
extern std::uint16_t* brightness_table;
extern std::uint16_t* contrast_table;

/// Installs the module in `handle`. Only version 0 exists, and the callback is never called.
int bc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
            std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int bc_destroy(isp_module_handle_t* handle);

int bc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int bc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Maps the input through the brightness table and then the contrast table; samples above 16383 count as
/// 16383. A missing table gives error lines and 0, and writes nothing.
int bc_process(isp_module_handle_t* handle, int unused);

/// Sets `bc_handle` up with neutral levels, then applies those of "bc" / "bc_v1" of the configuration file;
/// -2 without memory.
int init_bc_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_bc_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
