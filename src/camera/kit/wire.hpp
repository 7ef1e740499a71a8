#pragma once

// What the layers of the kit share about bytes on the wire. See docs/wire_protocol.md.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "talov7/camera/errors.hpp"

namespace talov7::wire {

using Bytes = std::span<const std::uint8_t>;
using Buffer = std::span<std::uint8_t>;

/// The 16-bit number at the offset, most significant byte first.
inline std::uint16_t wordAt(Bytes bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

/// Copies as many bytes as fit and returns their number.
inline std::size_t copySome(Bytes from, Buffer to) {
  const std::size_t count = std::min(from.size(), to.size());
  std::copy_n(from.begin(), count, to.begin());
  return count;
}

}  // namespace talov7::wire
