#pragma once

// Tone mapping (automatic gain control): maps the image through a curve that follows its histogram from frame
// to frame. Version 0 (agc1) and version 1 (agc2) are here; version 2 (agc3) has a header of its own.
// Every function gives 0, or an error line and -1.

#include <cstdint>

#include "talov7/isp/core/records.hpp"
#include "talov7/isp/modules/agc3.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

enum agc_version_t : std::uint32_t { AGC_VERSION_1, AGC_VERSION_2, AGC_VERSION_3 };

struct agc_priv_handle_1_t {
  float discardRatio = 0;           ///< The share of the pixels that is cut off at each end of the histogram.
  float stepThdRatio = 0;           ///< The most that a bin counts, as a share of the pixels.
  std::uint32_t rangeGain = 0;      ///< Output levels for each input level between the cuts.
  float alphaRatio = 0;             ///< The weight of the previous curve.
  float offsetRatio = 0;            ///< The share of the spare output range that lies below the curve.
  std::int32_t map_fresh_rate = 0;  ///< Only stored, like the level.
  std::uint32_t level = 0;
};

/// Fields of the same name mean what they do in version 0.
struct agc_priv_handle_2_t {
  float highDiscardRatio = 0;  ///< The shares of the pixels that are cut off at the bright and the dark end.
  float lowDiscardRatio = 0;
  float maxStepThdRatio = 0;  ///< The most and the least that a bin between the cuts counts, as such shares.
  float minStepThdRatio = 0;
  float maplowlimit = 0;  ///< The ends of the output window, as shares of 16383.
  float mapuplimit = 0;
  std::uint32_t rangeGain = 0;
  float alphaRatio = 0;
  float offsetRatio = 0;
  std::int32_t map_fresh_rate = 0;
  std::uint32_t level = 0;
};

/// The parameter ids of version 0, each in its field's type. The level goes through `agc_set_level`.
enum agc1_param_t : std::uint32_t {
  AGC1_LEVEL,
  AGC1_DISCARD_RATIO,
  AGC1_STEP_THD_RATIO,
  AGC1_RANGE_GAIN,
  AGC1_ALPHA_RATIO,
  AGC1_OFFSET_RATIO,
  AGC1_MAP_FRESH_RATE,
};

/// The same for version 1.
enum agc2_param_t : std::uint32_t {
  AGC2_LEVEL,
  AGC2_HIGH_DISCARD_RATIO,
  AGC2_LOW_DISCARD_RATIO,
  AGC2_MAX_STEP_THD_RATIO,
  AGC2_MIN_STEP_THD_RATIO,
  AGC2_MAP_LOW_LIMIT,
  AGC2_MAP_UP_LIMIT,
  AGC2_RANGE_GAIN,
  AGC2_ALPHA_RATIO,
  AGC2_OFFSET_RATIO,
  AGC2_MAP_FRESH_RATE,
};

extern isp_module_handle_t agc_handle;
extern agc_priv_handle_1_t agc_priv_handle_1;
extern agc_priv_handle_2_t agc_priv_handle_2;

/// Installs the module in `handle`, with the parameter block of that version. The callback ends every frame.
int agc_init(isp_module_handle_t* handle, std::uint32_t version, void* priv, common_handle_t* common,
             std::uint16_t* input, std::uint16_t* output, isp_callback_t callback, void* callback_arg);
int agc_destroy(isp_module_handle_t* handle);

/// Applies preset 0, 1 or 2. Version 0 only notes the level, and version 2 has no presets.
int agc_set_level(isp_module_handle_t* handle, std::uint32_t level);

int agc_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value);
int agc_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value);

/// Maps the input to the output; a sample above 16383 is mapped like 16383. A frame that yields no curve
/// gives an error line and 0, and leaves the output as it was.
int agc_process(isp_module_handle_t* handle);

/// Fills 16384 bins with the number of samples of each value. Samples of 16383 and above are not counted.
int get_histogram(const std::uint16_t* input, std::uint32_t count, std::uint32_t* histogram);

/// Blends the curve of version 1 for a clipped cumulative histogram into `curve`; both have 16384 entries.
/// `cuts` is the high cut, with the low cut in its upper 16 bits. An empty histogram changes nothing.
int agc2_get_map(const std::uint32_t* cumulative, const agc_priv_handle_2_t* params, std::uint32_t cuts,
                 std::uint32_t* curve);

/// Set `agc_handle` up as version 0 from "agc" / "agc_v1" of the configuration file, or as version 1 from
/// "agc_v2". When they fail, the previous installation stays.
int init_agc_handle_1(std::uint16_t* input, std::uint16_t* output);
int init_agc_handle_2(std::uint16_t* input, std::uint16_t* output);
int destroy_agc_handle();

}  // namespace talov7::isp
#pragma GCC visibility pop
