#pragma once

// The kernels that turn an answered frame into what is shown. They keep no state and run on any thread. Each
// gives an empty result for a size or a buffer that it cannot use.

#include <cstdint>
#include <span>

#include "talov7/isp/isp_client.hpp"

namespace talov7::isp::display {

/// The temperatures, in kelvin and with both ends, that are shown in colour.
struct TemperatureWindow {
  float lowest;
  float highest;
};

/// RGBA pixels for the grey levels in the picture's low bytes: from the palette where the map (1/16 K) lies
/// in the window, and grey elsewhere. The palette has red, green and blue for each of 256 levels.
Data pseudo(int width, int height, std::span<const std::uint16_t> picture, std::span<const std::uint16_t> map,
            std::span<const std::int32_t> palette, TemperatureWindow window);

/// RGBA pixels from the palette for 8-bit grey levels.
Data grayRGBAPseudo(int width, int height, std::span<const std::uint8_t> levels,
                    std::span<const std::int32_t> palette);

/// A turned or mirrored copy of a frame of 16-bit samples; empty for `none` and for unknown types.
Data rotate(int width, int height, TQISPTransformType type, std::span<const std::uint16_t> frame);

}  // namespace talov7::isp::display
