// The palettes are computed by the compiler from a few anchor colours each.

#include "talov7/support/palette.hpp"

#include <initializer_list>
#include <span>

namespace talov7 {
namespace {

constexpr std::size_t kChannels = 3;

struct Anchor {
  int level;
  std::array<int, kChannels> colour;
};

/// One colour channel as a monotone cubic through the anchors. Straight lines would show their kinks as
/// false contours in a smooth scene, and a plain spline would overshoot.
struct Curve {
  std::span<const Anchor> anchors;
  std::size_t channel;

  constexpr double value(std::size_t i) const { return anchors[i].colour[channel]; }
  constexpr double width(std::size_t i) const { return anchors[i + 1].level - anchors[i].level; }
  constexpr double secant(std::size_t i) const { return (value(i + 1) - value(i)) / width(i); }

  /// Flat at a peak or valley, else the harmonic mean of the secants on both sides.
  constexpr double tangent(std::size_t i) const {
    const double before = secant(i == 0 ? i : i - 1);
    const double after = secant(i + 1 == anchors.size() ? i - 1 : i);
    return before * after > 0 ? 2 * before * after / (before + after) : 0;
  }

  constexpr std::int32_t at(int level) const {
    std::size_t i = 0;
    while (level > anchors[i + 1].level) ++i;
    const double t = (level - anchors[i].level) / width(i);
    const double u = 1 - t;
    const double exact = u * u * ((1 + 2 * t) * value(i) + t * width(i) * tangent(i)) +
                         t * t * ((1 + 2 * u) * value(i + 1) - u * width(i) * tangent(i + 1));
    const auto whole = static_cast<std::int32_t>(exact);
    return exact - whole < 0.5 ? whole : whole + 1;
  }
};

constexpr Palette through(std::initializer_list<Anchor> anchors) {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = Curve{{anchors.begin(), anchors.size()}, i % kChannels}.at(static_cast<int>(i / kChannels));
  }
  return palette;
}

}  // namespace

// clang-format off
constexpr Palette pseudocolorMapTableOfMode16 = through(
    {{0, {0, 0, 0}}, {64, {64, 64, 64}}, {128, {128, 128, 128}}, {192, {191, 191, 191}}, {255, {254, 254, 254}}});
constexpr Palette pseudocolorMapTableOfMode17 = through(
    {{0, {255, 255, 255}}, {64, {191, 191, 191}}, {128, {127, 127, 127}}, {192, {64, 64, 64}}, {255, {1, 1, 1}}});
constexpr Palette pseudocolorMapTableOfMode18 = through(
    {{0, {60, 0, 60}}, {64, {15, 101, 153}}, {128, {177, 237, 61}}, {192, {227, 159, 0}}, {255, {255, 1, 0}}});
constexpr Palette pseudocolorMapTableOfMode19 = through(
    {{0, {0, 0, 40}}, {64, {90, 11, 166}}, {128, {225, 64, 39}}, {192, {250, 186, 0}}, {255, {255, 255, 196}}});
constexpr Palette pseudocolorMapTableOfMode20 = through(
    {{0, {0, 0, 0}}, {64, {55, 37, 204}}, {128, {31, 195, 154}}, {192, {234, 38, 0}}, {255, {254, 253, 247}}});
constexpr Palette pseudocolorMapTableOfMode21 = through(
    {{0, {0, 10, 0}}, {64, {0, 84, 107}}, {128, {83, 239, 107}}, {192, {251, 199, 11}}, {255, {255, 3, 0}}});
// The extra anchor keeps the lower half free of a tint.
constexpr Palette pseudocolorMapTableOfMode22 = through(
    {{0, {0, 0, 0}}, {64, {91, 91, 91}}, {120, {170, 170, 170}}, {128, {181, 181, 181}}, {192, {255, 234, 171}},
     {255, {255, 4, 0}}});
constexpr Palette pseudocolorMapTableOfMode23 = through(
    {{0, {0, 32, 0}}, {64, {0, 32, 237}}, {128, {88, 240, 39}}, {192, {253, 227, 31}}, {255, {255, 247, 251}}});
constexpr Palette pseudocolorMapTableOfMode24 = through(
    {{0, {0, 0, 0}}, {64, {7, 30, 0}}, {128, {24, 77, 0}}, {192, {64, 155, 0}}, {255, {178, 254, 217}}});
constexpr Palette pseudocolorMapTableOfMode25 = through(
    {{0, {0, 0, 0}}, {64, {85, 9, 0}}, {128, {142, 59, 0}}, {192, {196, 143, 0}}, {255, {254, 229, 59}}});
// The extra anchors keep the ramp grey up to nearly white, so that only the hottest eighth turns red.
constexpr Palette pseudocolorMapTableOfMode26 = through(
    {{0, {0, 0, 0}}, {64, {72, 72, 72}}, {128, {144, 144, 144}}, {192, {216, 216, 216}}, {208, {234, 234, 234}},
     {224, {246, 246, 246}}, {255, {255, 3, 3}}});
// clang-format on

const Palette& paletteOfMode(TQPseudoMode mode) {
  static constexpr std::array<const Palette*, kPaletteCount> kPalettes = {
      &pseudocolorMapTableOfMode16, &pseudocolorMapTableOfMode17, &pseudocolorMapTableOfMode18,
      &pseudocolorMapTableOfMode19, &pseudocolorMapTableOfMode20, &pseudocolorMapTableOfMode21,
      &pseudocolorMapTableOfMode22, &pseudocolorMapTableOfMode23, &pseudocolorMapTableOfMode24,
      &pseudocolorMapTableOfMode25, &pseudocolorMapTableOfMode26};
  const auto index = static_cast<std::uint64_t>(mode);
  return *kPalettes[index < kPaletteCount ? index : 0];
}

}  // namespace talov7
