#pragma once

#include <atomic>
#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The version text of the ISP library.
const char* get_isp_lib_version();

/// Takes a line as `printf` would. It is called on the thread of the module that prints, and must not wait
/// for another thread that uses the ISP.
using rozid_print_t = void (*)(const char* format, ...);

/// Where the modules' error lines, and their debug and timing lines, go. Change them while the ISP is idle.
extern rozid_print_t rozid_error_print;
extern rozid_print_t rozid_debug_print;

/// The hooks at start: they write to the console, at most 199 and 399 characters of a line.
[[gnu::format(printf, 1, 2)]] void rozid_error_info(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void rozid_debug_info(const char* format, ...);

/// Hooks that print nothing.
void rozid_error_void(const char* format, ...);
void rozid_debug_void(const char* format, ...);

/// By `Algorithm`: whether a module prints its debug lines, and its timing line. All 0 at start.
extern std::atomic<std::uint8_t> algorithm_log_mask[kAlgorithmCount];
extern std::atomic<std::uint8_t> algorithm_time_stat_mask[kAlgorithmCount];

/// Store the low byte of `value` for an algorithm id of 0 to 21, or fetch it. Another id or a null pointer
/// gives an error line and -1. Any thread.
int set_algorithm_status(common_handle_t* common, std::uint32_t id, std::uint32_t value);
int get_algorithm_status(const common_handle_t* common, std::uint32_t id, std::uint8_t* value);
int set_algorithm_log_mask(std::uint32_t id, std::uint32_t value);
int get_algorithm_log_mask(std::uint32_t id, std::uint8_t* value);
int set_algorithm_time_stat_mask(std::uint32_t id, std::uint32_t value);
int get_algorithm_time_stat_mask(std::uint32_t id, std::uint8_t* value);

/// Presets for the ids 1 to 20: every status 1; debug lines of the tone mapping only; no timing lines. 0.
int set_status();
int set_log_mask();
int set_time_stat_mask();

}  // namespace talov7::isp
#pragma GCC visibility pop
