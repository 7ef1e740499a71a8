#pragma once

// Pseudo colour: codes the image through a table of 256 YUV colours, indexed by a sample's top 8 bits. Every
// function gives 0, or an error line and -1.

#include <array>
#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

enum pseudo_color_type_t : std::uint32_t {
  PSEUDO_COLOR_YUV422,       ///< Y0 U Y1 V for each pair of pixels. Samples above 16383 wrap.
  PSEUDO_COLOR_THREE_BYTES,  ///< Each pixel's table entry. Samples above 16383 take the last one.
};

constexpr std::uint32_t kPseudoTableEntries = 256;

/// Y, U and V of each entry.
using PseudoTable = std::array<std::uint8_t, std::size_t{kPseudoTableEntries} * 3>;

struct pseudo_priv_handle_t {
  pseudo_color_type_t color_type = PSEUDO_COLOR_YUV422;
  std::uint32_t color_mode = 0;   ///< The caller's own word; no frame reads it.
  std::uint8_t* table = nullptr;  ///< A whole `PseudoTable`, whatever the entry count.
  std::uint32_t entry_count = 0;  ///< How many entries `PSEUDO_COLOR_TABLE` copies; at most 256.
};

/// The parameter ids: 32 bits each, but for the table, whose entries are copied in and out.
enum pseudo_color_param_t : std::uint32_t {
  PSEUDO_COLOR_TYPE,
  PSEUDO_COLOR_MODE,
  PSEUDO_COLOR_TABLE,
  PSEUDO_COLOR_ENTRY_COUNT,
};

extern isp_module_handle_t pseudo_handle;
extern pseudo_priv_handle_t pseudo_priv_handle;

/// The grey ramp that the set-up installs. Setting the table of `pseudo_handle` writes into it.
extern PseudoTable yuv_table_white_hot;

/// From black through violet, red and yellow to nearly white.
extern PseudoTable yuv_table;

/// Installs the module in `handle`. Only version 0 exists. The callback ends every frame.
int pseudo_color_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
                      std::uint16_t* input, std::uint16_t* output, isp_callback_t callback,
                      void* callback_arg);
int pseudo_color_destroy(isp_module_handle_t* handle);

int pseudo_color_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int pseudo_color_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Codes the input into the output; in 4:2:2 an odd last pixel gets its Y and U. It refuses three bytes a
/// pixel for one of the ISP's own frame buffers. An unknown type or a missing table gives an error line and
/// 0.
int pseudo_color_process(isp_module_handle_t* handle, int unused);

/// Sets `pseudo_handle` up for 4:2:2 with `yuv_table_white_hot`; 0.
int init_pseudo_color_handle(std::uint16_t* input, std::uint16_t* output);
int destroy_pseudo_color_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
