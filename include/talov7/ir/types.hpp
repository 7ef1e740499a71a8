#pragma once

// What the three IR libraries share. Their functions work on buffers that the caller owns, check their
// arguments before they write, and may be called from any thread. Frames lie row after row, unpadded.

#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(default)
namespace talov7::ir {

/// The resolution word: a frame's width in the low half of 32 bits, its height in the high half.
struct Resolution {
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  constexpr std::size_t pixels() const { return std::size_t{width} * height; }
};

/// A pixel's column and row.
struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend constexpr bool operator==(PixelPoint, PixelPoint) = default;
};

/// A rectangle's size in pixels.
struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

/// Success, also of an operation that had nothing to do.
inline constexpr int kOk = 0;

/// A null pointer, an argument out of range, or the failure of a step.
inline constexpr int kInvalid = -1;

}  // namespace talov7::ir
#pragma GCC visibility pop
