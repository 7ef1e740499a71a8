#pragma once

// libruzuze: temperatures at points, along lines and inside rectangles of a frame in 1/16 K. No single pixel
// is trusted: every sample is the mean of a neighbourhood without its largest and smallest member, and a
// neighbour outside the frame takes the centre's value. A function gives 0, or -1 with its result unwritten.
// The library's temperature correction is in temp_correct.hpp.

#include <cstdint>

#include "talov7/ir/types.hpp"
#include "talov7/platform/print_hook.hpp"

#pragma GCC visibility push(default)
namespace talov7::ruzuze {

using ir::PixelPoint;
using ir::PixelSize;
using ir::Resolution;

/// The library's own return codes.
inline constexpr int kNoMemory = -2;
inline constexpr int kFileFailure = -3;

/// The library's print hooks. Both are silent until `ruzuze_log_register` or the host replaces them.
extern PrintHook ruzuze_debug_print;
extern PrintHook ruzuze_error_print;

/// The printing pair: up to 199 characters on the console.
void ruzuze_debug_info(const char* format, ...);
void ruzuze_error_info(const char* format, ...);

/// The silent pair.
void ruzuze_debug_void(const char* format, ...);
void ruzuze_error_void(const char* format, ...);

/// Fills both hooks: level 0 prints everything, 1 errors only, any other value nothing.
void ruzuze_log_register(std::int32_t level);

/// The library's name and version, as a constant text.
const char* ruzuze_version();

// Statistics

/// The samples of a line or rectangle, in 1/16 K. Among equal extremes the last one gives the position.
struct TempStatistics {
  std::uint16_t maximum = 0;
  std::uint16_t minimum = 0;
  std::uint16_t average = 0;
  PixelPoint maximum_position;
  PixelPoint minimum_position;
};

/// The trimmed mean of the 3 x 3 pixels around a point of the frame.
int get_point_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint point,
                   std::uint16_t* result);

/// A line between two different points of the frame, both included, walked from its left (or upper) end.
/// Each sample is the trimmed mean of five pixels of the line. A slope may also give `kNoMemory`.
int get_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                  TempStatistics* result);

/// `get_line_temp` for one orientation; any other gives -1.
int get_horz_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                       TempStatistics* result);
int get_vert_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                       TempStatistics* result);
int get_slope_line_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint start, PixelPoint end,
                        TempStatistics* result);

/// `get_point_temp` over a rectangle, which must not be empty or reach the frame's last row or column.
int get_rect_temp(const std::uint16_t* frame, Resolution resolution, PixelPoint corner, PixelSize size,
                  TempStatistics* result);

// Neighbourhoods

/// The pixels up to `size` / 2 away from a point of the frame: its square row by row, its row, its column.
int get_pixel_square_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                           std::int32_t size, std::uint16_t* samples);
int get_pixel_horz_neighb_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                                std::int32_t size, std::uint16_t* samples);
int get_pixel_vert_neighb_array(const std::uint16_t* frame, Resolution resolution, PixelPoint centre,
                                std::int32_t size, std::uint16_t* samples);

/// The pixels up to `size` / 2 entries away from entry `index` of a set of `count` points. The first and
/// last `size` / 2 entries of the set are not used as neighbours.
int get_pixel_slope_neighb_array(const std::uint16_t* frame, const PixelPoint* points, Resolution resolution,
                                 std::int32_t index, std::int32_t size, std::int32_t count,
                                 std::uint16_t* samples);

/// The rounded mean of three or more samples without the largest and the smallest.
int get_array_average_value(const std::uint16_t* samples, std::int32_t count, std::uint16_t* result);

// Lines

/// Rows per column of the line through two points.
float get_slope(PixelPoint start, PixelPoint end);

/// How many pixels the line has, both ends included.
std::uint16_t get_point_num(PixelPoint start, PixelPoint end);

/// The pixel of the line through (x0, y0) in column `t`, or in row `t` when it is steeper than a diagonal.
PixelPoint select_pixel(std::int32_t x0, std::int32_t y0, std::int32_t t, float slope);

/// The first `count` pixels of the line that runs to the right from (x0, y0).
int get_point_set(std::int32_t x0, std::int32_t y0, std::int32_t count, PixelPoint* points, float slope);

// Alarms

/// The band of temperatures that raises no alarm, both ends included.
struct alarm_threshold {
  std::int32_t upper = 0;
  std::int32_t lower = 0;
};

/// The results of the alarms.
inline constexpr int kNoAlarm = 0;
inline constexpr int kTooHot = 1;
inline constexpr int kTooCold = 2;
inline constexpr int kThresholdsCrossed = 3;

/// Judges one temperature, or the extremes and average of a record (-1 without one). `kTooHot` comes first.
int point_over_threshold_alarm(alarm_threshold threshold, std::int32_t temperature);
int line_rect_over_threshold_alarm(alarm_threshold threshold, const TempStatistics* statistics);

}  // namespace talov7::ruzuze
#pragma GCC visibility pop
