#pragma once

// libvadozaess: turns, pseudo colour, enhancement, noise reduction and exposure checks of whole frames.
// Unless it says otherwise, a function gives 0, or -1 for a null pointer, and needs separate buffers for
// source and destination.

#include <cstdint>

#include "talov7/ir/types.hpp"
#include "talov7/platform/print_hook.hpp"

#pragma GCC visibility push(default)
namespace talov7::vadozaess {

using ir::Resolution;

/// The library's own return codes.
inline constexpr int kUnsupportedFormat = -2;
inline constexpr int kNoMemory = -3;
inline constexpr int kNoHistogramRange = -4;

/// The library's print hooks. Both are silent until `vadoza_log_register` or the host replaces them.
extern PrintHook vadoza_debug_print;
extern PrintHook vadoza_error_print;

/// The printing pair: up to 199 characters on the console.
void vadoza_debug_info(const char* format, ...);
void vadoza_error_info(const char* format, ...);

/// The silent pair.
void vadoza_debug_void(const char* format, ...);
void vadoza_error_void(const char* format, ...);

/// Fills both hooks: level 0 prints everything, 1 errors only, any other value nothing.
void vadoza_log_register(std::int32_t level);

/// The library's name and version, as a constant text.
const char* vadoza_version();

// Turns, mirroring and pseudo colour

/// The pixel formats that can be turned; any other code gives `kUnsupportedFormat`.
enum class IR_PROC_src_fmt_t : std::int32_t {
  kY14 = 0,  ///< One 16-bit word, grey level or temperature.
  kRgb = 3,
  kBgr = 4,
};

/// A quarter turn counter-clockwise or clockwise, which swaps width and height; a half turn; left for
/// right; top for bottom. An empty frame gives -1.
int rotate_left_90(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination);
int rotate_right_90(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination);
int rotate_180(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination);
int mirror(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination);
int flip(const void* source, Resolution resolution, IR_PROC_src_fmt_t format, void* destination);

/// Colours `count` Y14 pixels into YUV 4:2:2; an odd last pixel gets its Y and U. Mode 1 is white hot,
/// 3 to 10 are colour palettes, 11 is black hot; 2 and 12 to 15 are reserved and write zeros. Others: -1.
int y14_map_to_yuyv_pseudocolor(const std::uint16_t* source, std::uint32_t count, std::int32_t mode,
                                std::uint8_t* destination);

// Enhancement

/// A linear stretch of the grey levels from `low` to `high` over 0 to 16383.
struct stretch_param {
  std::uint8_t enable = 0;  ///< 1 on, 0 off; anything else is invalid.
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};

/// Settings of the auto gain control. Ratios and plateaus are fractions of the pixel count.
struct y14_agc_param {
  float upper_ratio = 0;    ///< Cut off at the top of the histogram; must come to a pixel or more.
  float lower_ratio = 0;    ///< Cut off at the bottom.
  float plateau_upper = 0;  ///< The most that a histogram bin counts.
  float plateau_lower = 0;  ///< The least that it counts.
  std::uint32_t gain = 0;   ///< Output levels per input level of the kept range.
  std::uint32_t reserved = 0;
  float offset_ratio = 0;  ///< The share of the unused output range that is added as an offset.
  vadozaess::stretch_param stretch_param;
};

/// The gain for a detail: `coef[0]` up to the strength `thresh[0]`, `coef[1]` from `thresh[1]` to
/// `thresh[2]`, `coef[2]` from `thresh[3]` on, and linear in between.
struct y14_dde_param {
  float coef[3] = {};
  std::int32_t thresh[4] = {};
};

/// Settings of the whole enhancement.
struct y14_enhance_param {
  y14_agc_param agc;
  y14_dde_param dde;
};

/// 0 when the stretch is on and its limits are in order, else -1.
int check_stretch_param(stretch_param stretch);

/// One stretched grey level; unchanged when the stretch is off or unusable.
std::uint16_t stretch_frame(std::uint16_t value, stretch_param stretch);

/// Plateau equalisation, then the stretch. The stretch limits go in as source levels and come back as
/// output levels; an unusable stretch comes back switched off. A flat frame maps to the offset, and levels
/// above 16383 count as 16383. Gives 0, -1 (also for crossed limits), `kNoMemory` or `kNoHistogramRange`.
int y14_image_auto_gain_control(const std::uint16_t* source, std::uint32_t count, y14_agc_param* param,
                                std::uint16_t* destination);

/// Fills `size` rows of `size` weights that sum to 1. Size 3 is a fixed table, whatever `sigma` is.
/// -1 for a size that is even or below 1, and for a sigma that is 0 or yields no kernel.
int get_gau_kernel(float* const* rows, std::int32_t size, float sigma);

/// Blurs with the kernel of `get_gau_kernel`; samples outside the frame take the centre's value.
/// Gives 0, -1 (also for a sigma that is not positive) or `kNoMemory`.
int gaussian_filter(const std::uint16_t* source, Resolution resolution, std::int32_t size,
                    std::uint16_t* destination, float sigma);

/// The frame less its 3 x 3 blur. Gives 0, -1 or `kNoMemory`.
int y14_image_extract_detail(const std::uint16_t* source, Resolution resolution, std::int16_t* detail);

/// The gain for one detail value of either sign.
int dde_coefficient_calculate(std::int32_t detail, const y14_dde_param* param, float* gain);

/// Adds the amplified detail to the base, within 0 to 16383.
int y14_image_digital_detail_enhance(const std::uint16_t* base, const std::int16_t* detail,
                                     Resolution resolution, const y14_dde_param* param,
                                     std::uint16_t* destination);

/// Auto gain control with the source's detail added back. Gives 0 or the code of the step that failed.
int y14_image_enhance(const std::uint16_t* source, Resolution resolution, const y14_enhance_param* param,
                      std::uint16_t* destination);

// Noise reduction and exposure checks

/// The noise filter's weight for a distance class (0 to 5, else -1) and a difference of either sign.
std::int32_t snr_weight_get(std::uint32_t distance_class, std::int32_t difference);

/// The weighted mean of the similar pixels among the 5 x 5 around one; 0 for a pixel that is not there.
std::uint16_t snr_one_pixel_process(const std::uint16_t* source, Resolution resolution, std::int32_t x,
                                    std::int32_t y);

/// `snr_one_pixel_process` of every pixel: smooths noise and keeps edges. Allocates nothing.
int y14_image_spatial_noise_reduction(const std::uint16_t* source, Resolution resolution,
                                      std::uint16_t* destination);

/// A sample value, and the share of the frame (at most 1) that may lie at or beyond it.
struct gain_switch_param {
  float pixel_prop = 0;
  std::int32_t threshold = 0;
};

/// The results of `gain_switch_detect`.
inline constexpr std::uint8_t kGainFits = 0;
inline constexpr std::uint8_t kTooManyAbove = 1;
inline constexpr std::uint8_t kTooManyBelow = 2;

/// Judges whether the sensor gain suits the frame; `kTooManyBelow` comes first. -1 for a share above 1.
int gain_switch_detect(const std::uint16_t* source, Resolution resolution, gain_switch_param upper,
                       gain_switch_param lower, std::uint8_t* result);

/// The result is 1 when more than the given share reaches the threshold, else 0. -1 for a share above 1.
int overexposure_detect(const std::uint16_t* source, Resolution resolution, std::int32_t threshold,
                        std::uint8_t* result, float pixel_above_prop);

}  // namespace talov7::vadozaess
#pragma GCC visibility pop
