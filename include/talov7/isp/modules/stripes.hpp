#pragma once

// What the row (`hbc`) and the column (`vbc`) stripe correction share. A line's offset is its mean difference
// from the lines beside it, over the pixels where that is small.

#include <cstdint>

#include "talov7/isp/core/records.hpp"

#pragma GCC visibility push(default)
namespace talov7::isp {

struct stripe_params_t {
  std::uint16_t medium_filter_num = 0;  ///< How many lines to either side a line is compared with.
  std::uint16_t threshold_diff = 0;     ///< The largest difference, in counts, that is not an edge.
  std::uint16_t threshold_num = 0;      ///< A line with fewer such pixels gets no offset.
  std::uint16_t frame_step_num = 0;     ///< Frames between two calibrations; from 255 on there are none.
  std::uint16_t interlace_num = 0;      ///< Pixels between two that the module samples.
};

/// The parameter block of either module.
struct stripe_priv_handle_t {
  stripe_params_t params;
  std::int16_t* offsets = nullptr;  ///< The latest offset of each row or column.
  std::uint8_t frame_count = 0;     ///< Frames since the last calibration.
  std::uint16_t sample_count = 0;   ///< Pixels since the last one that was sampled.
  std::uint32_t reserved = 0;
};

/// The parameter ids: 16 bits each, but 32 for the reserved word, which cannot be set.
enum stripe_param_t : std::uint32_t {
  STRIPE_RESERVED,
  STRIPE_MEDIUM_FILTER_NUM,
  STRIPE_THRESHOLD_DIFF,
  STRIPE_THRESHOLD_NUM,
  STRIPE_FRAME_STEP_NUM,
  STRIPE_INTERLACE_NUM,
};

}  // namespace talov7::isp
#pragma GCC visibility pop
