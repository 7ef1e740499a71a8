#pragma once

// From NUC values to temperatures in 1/16 K, by the camera's table. Every function gives 0, or an error line
// and -1.

#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

constexpr std::uint16_t kNucTableBytes = kNucTableEntries * sizeof(std::uint16_t);

struct nuc_t_priv_handle_t {
  const std::uint16_t* nuc_table = nullptr;
  std::uint16_t nuc_table_len = 0;  ///< In bytes; only reported.
};

/// The parameter ids. The table of `kNucTableEntries` is passed as itself and cannot be fetched; its length
/// has 16 bits.
enum nuc_t_param_t : std::uint32_t {
  NUC_T_TABLE,
  NUC_T_TABLE_LEN,
};

extern isp_module_handle_t nuc_t_handle;
extern nuc_t_priv_handle_t nuc_t_priv_handle;

/// The table in force, which the environment correction and the second correction read too.
extern std::uint16_t nuc_table[kNucTableEntries];

/// Installs the module in `handle`. Only version 0 exists.
int nuc_t_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
               std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int nuc_t_destroy(isp_module_handle_t* handle);

int nuc_t_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int nuc_t_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Looks `count` values up. One above 16383 gets the last entry.
int nuc_t_map(const std::uint16_t* input, const nuc_t_priv_handle_t* params, std::uint32_t count,
              std::uint16_t* output);

/// Looks a frame up and calls back.
int nuc_t_process(isp_module_handle_t* handle, int unused);

/// Sets `nuc_t_handle` up from the NUC-T file; always 0. Entries that the file does not supply are 0.
int init_nuc_t_handle(std::uint16_t* input, std::uint16_t* output);

/// Empties `nuc_t_handle`.
int nuc_t_destroy();

}  // namespace talov7::isp
#pragma GCC visibility pop
