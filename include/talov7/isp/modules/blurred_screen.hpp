#pragma once

// The blurred-screen check: a garbled frame is rough all over, while any real scene has a smooth part.
// Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

struct blurred_screen_priv_handle_t {
  std::uint16_t big_interval_length = 0;    ///< The side of the blocks that are judged.
  std::uint16_t small_interval_length = 0;  ///< The side of the blocks that they are measured in.
  std::uint16_t single_part_threshold = 0;  ///< The mean standard deviation from which a big block is rough.
};

/// The parameter ids: 16 bits each.
enum blurred_screen_param_t : std::uint32_t {
  BLURRED_SCREEN_BIG_INTERVAL_LENGTH,    ///< Must divide the image's width and height.
  BLURRED_SCREEN_SMALL_INTERVAL_LENGTH,  ///< Must divide the big length.
  BLURRED_SCREEN_SINGLE_PART_THRESHOLD,
};

/// A block's place in a grid of blocks.
struct BlockPosition {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
};

/// The size of a frame that is cut into blocks.
struct BlockSource {
  std::uint16_t stride = 0;
  std::uint16_t rows = 0;
};

extern isp_module_handle_t blurred_screen_handle;
extern blurred_screen_priv_handle_t blurred_screen_priv_handle;

/// Installs the module, which has no output, in `handle`. Only version 0 exists, and the callback is never
/// called.
int blurred_screen_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, isp_callback_t callback,
                        void* callback_arg);
int blurred_screen_destroy(isp_module_handle_t* handle);

int blurred_screen_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int blurred_screen_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Stores 0 when a big block is smooth, and 1 when none is. Missing data gives an error line and 0, and
/// stores nothing.
int blurred_screen_process(isp_module_handle_t* handle, int unused, std::int32_t* result);

/// Copies a square block of side `length`, which must lie inside the source, row after row.
int get_interval_data(const BlockPosition* position, const BlockSource* size, const std::int16_t* source,
                      std::uint16_t length, std::int16_t* destination);

/// Sets the handle up from "blurred_screen" / "blurred_screen_v1" of the configuration file.
int init_blurred_screen_handle(std::uint16_t* input);
int destroy_blurred_screen_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
