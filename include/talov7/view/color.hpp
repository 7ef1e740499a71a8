#pragma once

#include <cstdint>

#include "talov7/platform/device.hpp"

#pragma GCC visibility push(default)
namespace talov7::ui {

/// Components from 0 to 1; the colours are not premultiplied.
struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;

  bool operator==(const Rgba&) const = default;
};

/// A colour for the light look and one for the dark look, usually the same. Which of them shows is decided
/// each time it is drawn. Clear unless made otherwise.
struct Color {
  Rgba light;
  Rgba dark;

  static constexpr Color rgb(double red, double green, double blue, double alpha = 1) {
    return {{red, green, blue, alpha}, {red, green, blue, alpha}};
  }

  static constexpr Color gray(double white, double alpha = 1) { return rgb(white, white, white, alpha); }

  /// From 0xRRGGBB.
  static constexpr Color hex(std::uint32_t code, double alpha = 1) {
    return rgb((code >> 16 & 0xFF) / 255.0, (code >> 8 & 0xFF) / 255.0, (code & 0xFF) / 255.0, alpha);
  }

  static constexpr Color dynamic(const Color& inLight, const Color& inDark) {
    return {inLight.light, inDark.dark};
  }

  constexpr Color withAlpha(double alpha) const {
    return {{light.red, light.green, light.blue, alpha}, {dark.red, dark.green, dark.blue, alpha}};
  }

  constexpr Rgba resolved(InterfaceStyle style) const { return style == InterfaceStyle::dark ? dark : light; }

  bool operator==(const Color&) const = default;
};

namespace colors {

inline constexpr Color clear{};
inline constexpr Color black = Color::gray(0);
inline constexpr Color gray = Color::gray(0.5);
inline constexpr Color white = Color::gray(1);
inline constexpr Color red = Color::rgb(1, 0, 0);
inline constexpr Color green = Color::rgb(0, 1, 0);
inline constexpr Color blue = Color::rgb(0, 0, 1);

/// What labels and tables look like unless told otherwise.
inline constexpr Color text = Color::dynamic(black, white);
inline constexpr Color background = Color::dynamic(white, black);
inline constexpr Color surface = Color::dynamic(white, Color::hex(0x1D1E21));
inline constexpr Color separator = Color::gray(0.5, 0.3);

}  // namespace colors

}  // namespace talov7::ui
#pragma GCC visibility pop
