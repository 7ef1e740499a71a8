#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "talov7/support/codes.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

inline constexpr std::size_t kPaletteCount = 11;
inline constexpr std::size_t kPaletteEntries = 256;

/// Red, green and blue (0 to 255) of each 8-bit grey level: the red of level g is element 3 × g.
using Palette = std::array<std::int32_t, 3 * kPaletteEntries>;

extern const Palette pseudocolorMapTableOfMode16;  ///< `whiteHot`: black to white.
extern const Palette pseudocolorMapTableOfMode17;  ///< `blackHot`: white to black.
extern const Palette pseudocolorMapTableOfMode18;  ///< `rainbow`: violet, blue, green, orange, red.
extern const Palette pseudocolorMapTableOfMode19;  ///< `iron`: navy, violet, red, amber, pale yellow.
extern const Palette pseudocolorMapTableOfMode20;  ///< `spectrum`: black, blue, green, red, white.
extern const Palette pseudocolorMapTableOfMode21;  ///< `lagoon`: black, teal, green, yellow, red.
extern const Palette pseudocolorMapTableOfMode22;  ///< `ember`: grey, then cream and red.
extern const Palette pseudocolorMapTableOfMode23;  ///< `arctic`: dark green, blue, green, yellow, white.
extern const Palette pseudocolorMapTableOfMode24;  ///< `night`: black to light green.
extern const Palette pseudocolorMapTableOfMode25;  ///< `gold`: black, brown, yellow.
extern const Palette pseudocolorMapTableOfMode26;  ///< `redHot`: grey, with the hottest levels red.

/// The palette of the mode; the grey ramp for a number that names none. Any thread.
const Palette& paletteOfMode(TQPseudoMode mode);

}  // namespace talov7
#pragma GCC visibility pop
