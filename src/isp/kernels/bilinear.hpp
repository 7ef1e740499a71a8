#pragma once

// Bilinear magnification in double precision, truncated. Everything outside the source counts as 0.

#include <cstddef>
#include <cstdint>

#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {

struct Magnification {
  FrameSize source;  ///< With its border, if it has one.
  FrameSize destination;
  double x;  ///< Above 0, like `y`, unless the destination is empty.
  double y;
  bool bordered;  ///< Whether the source's first row and column lie outside the picture.
};

/// For pixels of one 16-bit sample, and of three bytes. The buffers must not overlap. Allocates nothing.
void magnify(const Magnification& plan, const std::uint16_t* source, std::uint16_t* destination);
void magnify(const Magnification& plan, const std::uint8_t* source, std::uint8_t* destination);

}  // namespace talov7::isp
