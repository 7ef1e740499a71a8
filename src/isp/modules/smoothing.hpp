#pragma once

#include <cstdint>

#include "isp/core/memory.hpp"
#include "isp/core/report.hpp"
#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {

/// An image without its outliers (median filter) and its noise (mean filter). After a failure, whose line
/// names the caller, the buffer is false.
inline Buffer<std::uint16_t> smoothed(const std::uint16_t* image, ImageSize size, std::uint8_t medianWindow,
                                      std::uint8_t meanWindow, Where where = Where()) {
  const Buffer<std::uint16_t> medians(size.count());
  Buffer<std::uint16_t> means(size.count());
  if (!medians || !means) {
    fail({"there is no more space", where});
  } else if (median_filter(image, size, medians.data(), medianWindow) != kOk) {
    fail({"median filter failed", where});
  } else if (mean_filter(medians.data(), size, means.data(), meanWindow) != kOk) {
    fail({"mean filter failed", where});
  } else {
    return means;
  }
  return {};
}

}  // namespace talov7::isp
