#pragma once

#include <cstdint>

namespace talov7 {

/// The °C of a temperature map's sample, which counts sixteenths of a kelvin.
constexpr float celsiusOfSample(std::uint16_t sample) {
  return static_cast<float>(static_cast<float>(sample) * 0.0625F - 273.15);
}

}  // namespace talov7
