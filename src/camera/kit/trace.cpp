/*
 * Formats bytes as two-digit hex, sixteen to a line, so a length divisible by sixteen, zero
 * included, ends in two line breaks.
 */
#include "platform/text.hpp"
#include "talov7/camera/camera_controller.hpp"

namespace talov7 {

std::string stringFromBuffer(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kBytesPerLine = 16;
  std::string text = "\n";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += formatText("%02x ", bytes[i]);
    if ((i + 1) % kBytesPerLine == 0) text += '\n';
  }
  return text + '\n';
}

void xTraceInit() {}

}  // namespace talov7
