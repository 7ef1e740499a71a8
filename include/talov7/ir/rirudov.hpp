#pragma once

// librirudov: conversions between pixel formats. Counts are pixels. A conversion gives 0, or -1 for a null
// pointer or a count below 1; one whose output is no larger than its input may work in place.

#include <cstdint>

#include "talov7/ir/types.hpp"
#include "talov7/platform/print_hook.hpp"

#pragma GCC visibility push(default)
namespace talov7::rirudov {

/// The library's print hooks. Both are silent until `rirudov_log_register` or the host replaces them.
extern PrintHook rirudov_debug_print;
extern PrintHook rirudov_error_print;

/// The printing pair: up to 199 characters on the console.
void rirudov_debug_info(const char* format, ...);
void rirudov_error_info(const char* format, ...);

/// The silent pair.
void rirudov_debug_void(const char* format, ...);
void rirudov_error_void(const char* format, ...);

/// Fills both hooks: level 0 prints everything, 1 errors only, any other value nothing.
void rirudov_log_register(std::int32_t level);

/// The library's name and version, as a constant text.
const char* rirudov_version();

/// The 8-bit grey of a Y14 value, rounded down; 255 from 16383 on.
std::uint8_t num_y14_to_y8(std::uint32_t value);

/// Drops the two lowest bits of raw 16-bit words.
int y16_to_y14(const std::uint16_t* source, std::int32_t count, std::uint16_t* destination);

/// Y14 to 8-bit grey: alone, as R = G = B, or as Y with neutral U and V.
int y14_to_y8(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination);
int y14_to_rgb(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination);
int y14_to_yuv444(const std::uint16_t* source, std::int32_t count, std::uint8_t* destination);

/// Packs pixel pairs as Y0, U, Y1, V with their chroma averaged. An odd last pixel is dropped.
int yuv444_to_yuv422(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination);

/// Adds `offset` to every Y, within 0 to 255. The destination's U and V are left as they are.
int yuv422_add_y(const std::uint8_t* source, std::int32_t count, std::int32_t offset,
                 std::uint8_t* destination);

/// YUV to RGB by the analogue BT.601 matrix. An odd last 4:2:2 pixel has no V and takes a neutral one.
int yuv422_to_rgb(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination);
int yuv444_to_rgb(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination);

/// Swaps the first and third byte of every pixel, so it also turns BGR into RGB.
int rgb_to_bgr(const std::uint8_t* source, std::int32_t count, std::uint8_t* destination);

/// Copies the source's first bytes to `first` and those that follow to `second`. -1 for a negative length.
int raw_data_cut(const std::uint8_t* source, std::int32_t first_length, std::uint32_t second_length,
                 std::uint8_t* first, std::uint8_t* second);

}  // namespace talov7::rirudov
#pragma GCC visibility pop
