#pragma once

// The judge of the burn protection: is the sun, or something like it, in view? One detector for the process;
// any thread. Before `sd_init` the setters do nothing and the check finds nothing.

#include <cstdint>
#include <string>

#pragma GCC visibility push(default)
namespace talov7::isp {

/// The results of `sd_check`.
constexpr int kNoHotSpot = 0;
constexpr int kHotSpotBadInput = 1;
constexpr int kHotSpotFound = 2;

/// Makes a new detector, with the default parameters, for frames of this size. A side outside 1 to 65535, or
/// a lack of memory, leaves none.
void sd_init(std::int32_t height, std::int32_t width);

/// Looks in `frame` for a round saturated region around which `second_frame` is still near saturation. A
/// region that touches the last row is not judged. A null frame or an inverted rectangle is bad input.
int sd_check(const std::uint16_t* frame, const std::uint16_t* second_frame);

/// "minArea" (1.0) and "maxArea" (1.5): the range of a spot's circularity, 4π × area / perimeter².
void sd_set_area_cir_param(const std::string& key, float value);

/// "X1" and "X2": the first and last column that is scanned; "Y1" and "Y2": the rows. All of them at first.
void sd_set_rect_validate_area_param(const std::string& key, std::uint32_t value);

/// "d1" (0) plus "d2" (5): how many pixels outside a region the second frame is sampled. "gapThresh" (9000):
/// a drop from saturation below this makes the region a hot spot. "cntThresh" and "d" have no effect.
void sd_set_edge_drop_intensity_param(const std::string& key, float value);

/// The value from which a sample is saturated; 16383 at first.
void sd_set_sat_thresh(std::uint16_t threshold);

}  // namespace talov7::isp
#pragma GCC visibility pop
