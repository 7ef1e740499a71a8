#pragma once

// What the stripe stages share with their modules.

#include "isp/core/config.hpp"
#include "isp/kernels/stripes.hpp"
#include "talov7/isp/modules/stripes.hpp"

namespace talov7::isp {

void readStripeParams(const Config& config, Axis axis, stripe_params_t& params);

/// Counts a frame and tells whether it is one to measure the offsets on.
inline bool calibrationIsDue(std::uint8_t& frameCount, const stripe_params_t& params) {
  if (++frameCount <= params.frame_step_num) return false;
  frameCount = 0;
  return true;
}

inline StripeLimits limitsOf(const stripe_params_t& params) {
  return {params.threshold_diff, params.threshold_num};
}

}  // namespace talov7::isp
