/*
 * Judges a frame's exposure by counting the pixels beyond a threshold and comparing that count
 * with a permitted share of the frame. Both detectors refuse shares above 1 and store their
 * verdict in the result, while the return value only tells whether the check ran.
 */
#include "ir/libvadozaess/library.hpp"

namespace talov7::vadozaess {
namespace {

/// Whether more than `share` of the frame's pixels are of a kind.
template <typename IsOfKind>
bool exceeds(const std::uint16_t* frame, Resolution resolution, float share, IsOfKind isOfKind) {
  const auto count = std::count_if(frame, frame + resolution.pixels(), isOfKind);
  // The share itself is still allowed: at 0.25 of 100 pixels, 25 do not exceed it and 26 do.
  return share * static_cast<float>(resolution.pixels()) < static_cast<float>(count);
}

}  // namespace

int gain_switch_detect(const std::uint16_t* source, Resolution resolution, gain_switch_param upper,
                       gain_switch_param lower, std::uint8_t* result) {
  if (source == nullptr || result == nullptr) return VADOZA_FAIL("param is NULL");
  if (upper.pixel_prop > 1 || lower.pixel_prop > 1) return VADOZA_FAIL("pixel_prop is out of range");
  const auto above = [=](std::int32_t value) { return value >= upper.threshold; };
  // A pixel that meets both thresholds counts as above only.
  const auto below = [=](std::int32_t value) { return !above(value) && value <= lower.threshold; };
  // Too many low pixels win over too many high ones, which are then not counted.
  if (exceeds(source, resolution, lower.pixel_prop, below)) {
    *result = kTooManyBelow;
  } else {
    *result = exceeds(source, resolution, upper.pixel_prop, above) ? kTooManyAbove : kGainFits;
  }
  return kOk;
}

int overexposure_detect(const std::uint16_t* source, Resolution resolution, std::int32_t threshold,
                        std::uint8_t* result, float pixel_above_prop) {
  if (source == nullptr || result == nullptr) return VADOZA_FAIL("param is NULL");
  if (pixel_above_prop > 1) return VADOZA_FAIL("pixel_above_prop is out of range");
  *result =
      exceeds(source, resolution, pixel_above_prop, [=](std::int32_t value) { return value >= threshold; });
  return kOk;
}

}  // namespace talov7::vadozaess
