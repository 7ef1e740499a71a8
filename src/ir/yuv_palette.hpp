#pragma once

// Palettes of 256 YUV colours, and the coding of 14-bit samples with them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ir/arithmetic.hpp"

namespace talov7::ir {

constexpr std::size_t kPaletteLevels = 256;

/// A colour's bytes are Y, U and V.
constexpr std::size_t kColourBytes = 3;
using YuvColour = std::uint8_t[kColourBytes];
using YuvPalette = std::array<std::uint8_t, kPaletteLevels * kColourBytes>;

/// A sample's top 8 bits; those above 16383 wrap.
constexpr std::uint8_t paletteLevel(std::uint16_t y14) {
  return static_cast<std::uint8_t>(y14 >> 6);
}

/// The palette that runs in straight lines through these colours at these levels, which rise from 0 to 255.
template <std::size_t Count>
constexpr YuvPalette paletteThrough(const int (&levels)[Count], const YuvColour (&colours)[Count]) {
  YuvPalette palette{};
  for (std::size_t i = 0; i + 1 < Count; ++i) {
    const int length = levels[i + 1] - levels[i];
    for (int step = 0; step <= length; ++step) {
      for (std::size_t byte = 0; byte < kColourBytes; ++byte) {
        palette[(levels[i] + step) * kColourBytes + byte] =
            static_cast<std::uint8_t>(mixed(colours[i][byte], colours[i + 1][byte], step, length));
      }
    }
  }
  return palette;
}

/// Codes samples as YUV 4:2:2, two bytes each. A pair shares its mean colour; an odd last one gets Y and U.
inline void codeAsYuv422(std::span<const std::uint16_t> samples, const std::uint8_t* palette,
                         std::uint8_t* out) {
  const auto colourOf = [=](std::size_t i) { return palette + paletteLevel(samples[i]) * kColourBytes; };
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2, out += 4) {
    const std::uint8_t* left = colourOf(i);
    const std::uint8_t* right = colourOf(i + 1);
    out[0] = left[0];
    out[1] = (left[1] + right[1]) / 2;
    out[2] = right[0];
    out[3] = (left[2] + right[2]) / 2;
  }
  if (samples.size() % 2 != 0) std::copy_n(colourOf(samples.size() - 1), 2, out);
}

}  // namespace talov7::ir
