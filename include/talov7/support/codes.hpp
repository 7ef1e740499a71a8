#pragma once

#include <cstdint>

// The code sets that settings, utilities and views share. Their numbers are stored in the user defaults.

#pragma GCC visibility push(default)
namespace talov7 {

/// The unit that temperatures are shown in.
enum class TQTempUnitType : std::uint64_t { celsius = 0, kelvin = 1, fahrenheit = 2 };

/// The palette that a picture is coloured with. Any other number shows as `whiteHot`.
enum class TQPseudoMode : std::uint64_t {
  whiteHot = 0,
  blackHot = 1,
  rainbow = 2,
  iron = 3,
  spectrum = 4,
  lagoon = 5,
  ember = 6,
  arctic = 7,
  night = 8,
  gold = 9,
  redHot = 10,
};

enum class KWAssetsLanguageMode : std::int64_t { system = 0, chinese = 1, english = 2 };

enum class KWThemeMode : std::int64_t { system = 0, light = 1, dark = 2 };

}  // namespace talov7
#pragma GCC visibility pop
