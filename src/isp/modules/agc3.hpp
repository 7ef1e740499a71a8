#pragma once

// What the steps of the dual-platform tone mapping share.

#include <algorithm>
#include <numeric>

#include "isp/modules/agc.hpp"

namespace talov7::isp::agc3 {

using Params = agc_priv_handle_3_t;

/// The fractional bits of percentages and curve weights, of ratios, and of gains.
constexpr int kFineBits = 16;
constexpr int kRatioBits = 8;
constexpr int kGainBits = 2;

constexpr int kWholeRatio = 1 << kRatioBits;

/// The frames after a set-up whose curves owe nothing to the frame before.
constexpr int kFramesWithoutHistory = 7;

/// Whether there is a block, and it has its work buffers.
inline bool isComplete(const Params* params) {
  return params != nullptr && params->blured_image != nullptr && params->average_delta_array != nullptr &&
         params->image_hist != nullptr && params->limited_image_hist != nullptr &&
         params->linear_map_function != nullptr && params->map_function_of_last_frame != nullptr &&
         params->modified_map_function_of_last_frame != nullptr &&
         params->cumulative_distribution_function != nullptr &&
         params->map_function_of_current_frame != nullptr;
}

/// The input levels of a block, in order and inside the tables even if no frame has found them.
struct Points {
  explicit Points(const Params& params)
      : low(clampY14(params.dynamic_map_demarcation_point_of_low_temperature)),
        middle(std::max<int>(low, clampY14(params.demarcation_point_between_low_and_high_temperature))),
        high(std::max<int>(middle, clampY14(params.dynamic_map_demarcation_point_of_high_temperature))),
        lineLow(clampY14(params.linear_map_demarcation_point_of_low_temperature)),
        lineHigh(std::max<int>(lineLow, clampY14(params.linear_map_demarcation_point_of_high_temperature))) {}

  int low;
  int middle;  ///< The last level of the low-temperature area.
  int high;
  int lineLow;
  int lineHigh;
};

/// Whatever the bins hold, 32 bits are enough for their sum.
std::uint32_t sumOfBins(const std::uint16_t* begin, const std::uint16_t* end);

constexpr std::uint64_t quotientOrZero(std::uint64_t dividend, std::uint64_t divisor) {
  return divisor != 0 ? dividend / divisor : 0;
}

/// Like `std::clamp`, but crossed limits are allowed: the upper one wins.
template <typename T>
constexpr T limited(T value, T lowest, T highest) {
  return std::min(std::max(value, lowest), highest);
}

/// Builds the base layer, its average and its weighted histogram.
void get_histogram_status(Params& params, const Y14* input, ImageSize size);

/// Finds the input levels, the sizes of the output intervals and the largest bins.
void update_size_and_demarcation_point_value(Params& params);

}  // namespace talov7::isp::agc3
