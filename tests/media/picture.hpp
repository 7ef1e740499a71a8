#pragma once

#include "talov7/platform/image.hpp"

namespace talov7::test {

/// An opaque picture whose red grows to the right and whose green grows downwards.
inline Image gradientPicture(int width, int height) {
  const Data rgba = Data::make(4 * width * height, [&](std::span<std::uint8_t> out) {
    for (int i = 0; i < width * height; ++i) {
      out[4 * i] = 255 * (i % width) / width;
      out[4 * i + 1] = 255 * (i / width) / height;
      out[4 * i + 2] = 90;
      out[4 * i + 3] = 255;
    }
  });
  return Image::fromRgba(width, height, rgba).value();
}

}  // namespace talov7::test
