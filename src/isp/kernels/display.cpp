#include "isp/kernels/display.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "isp/core/samples.hpp"
#include "platform/vectorised.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::isp::display {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

constexpr std::size_t kLevels = 256;
constexpr std::size_t kPaletteLength = kLevels * 3;
constexpr std::uint8_t kOpaque = 255;

/// The palette's colour for each level, and after those the grey of each level.
using Colours = std::array<Rgba, 2 * kLevels>;

/// 0 for a size that no frame has, and when the buffer is too short for it.
std::size_t pixelCount(int width, int height, std::size_t available) {
  if (std::min(width, height) < 1 || std::max(width, height) > UINT16_MAX) return 0;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return count <= available ? count : 0;
}

/// The grey of each level, the same for every palette.
constexpr std::array<Rgba, kLevels> kGreys = [] {
  std::array<Rgba, kLevels> greys{};
  for (std::size_t level = 0; level < kLevels; ++level) {
    const auto grey = static_cast<std::uint8_t>(level);
    greys[level] = {grey, grey, grey, kOpaque};
  }
  return greys;
}();

Colours coloursOf(std::span<const std::int32_t> palette) {
  // The palette is clamped in one run, which vectorises, and then spread out to the colours. Each colour is
  // copied with the byte after it, which its opacity replaces; the last one's is room of its own.
  std::array<std::uint8_t, kPaletteLength + 1> bytes;
  for (std::size_t i = 0; i < kPaletteLength; ++i) {
    bytes[i] = static_cast<std::uint8_t>(std::clamp(palette[i], 0, UINT8_MAX));
  }
  bytes[kPaletteLength] = kOpaque;
  Colours colours;
  for (std::size_t level = 0; level < kLevels; ++level) {
    std::memcpy(&colours[level], &bytes[3 * level], sizeof(Rgba));
    colours[level][3] = kOpaque;
  }
  std::copy(kGreys.begin(), kGreys.end(), colours.begin() + kLevels);
  return colours;
}

template <typename Index>
void lookUp(const Colours& colours, const Index* indexes, std::size_t count,
            std::uint8_t* __restrict pixels) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(pixels + i * sizeof(Rgba), &colours[indexes[i]], sizeof(Rgba));
  }
}

/// What the map's sample means.
float kelvinOf(std::uint32_t sample) {
  return static_cast<float>(sample) / kStepsPerKelvin;
}

/// The first sample of the map, up to 2^16, for which `holds` is true, where it is false below some sample
/// and true from there on.
template <typename Condition>
std::uint32_t firstSampleWhere(Condition holds) {
  std::uint32_t low = 0;
  std::uint32_t high = UINT16_MAX + 1;
  while (low < high) {
    const std::uint32_t middle = (low + high) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

/// The samples of the map whose temperatures lie in a window: those from `first` to `first + span`, whose
/// places in `Colours` start at `start`. When there are none, that is the grey.
struct WindowSamples {
  std::uint16_t first;
  std::uint16_t span;
  std::uint16_t start;
};

/// The samples that comparing each sample's kelvin with the window's ends would choose. Since the kelvin
/// grows with the sample, each comparison holds on one side of some sample only (or nowhere, for an end that
/// is not a number), and a search finds where; the pixels then compare 16-bit integers, with no conversion.
WindowSamples samplesIn(TemperatureWindow window) {
  const std::uint32_t first =
      firstSampleWhere([window](std::uint32_t sample) { return kelvinOf(sample) >= window.lowest; });
  const std::uint32_t end =
      firstSampleWhere([window](std::uint32_t sample) { return !(kelvinOf(sample) <= window.highest); });
  if (first >= end) return {0, 0, static_cast<std::uint16_t>(kLevels)};
  return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end - 1 - first), 0};
}

/// Each pixel's place in `Colours`.
TALOV7_VECTORISED void chooseColours(const std::uint16_t* picture, const std::uint16_t* map,
                                     std::size_t count, WindowSamples inside,
                                     std::uint16_t* __restrict indexes) {
  for (std::size_t i = 0; i < count; ++i) {
    const bool inRange = static_cast<std::uint16_t>(map[i] - inside.first) <= inside.span;
    indexes[i] = picture[i] % kLevels + (inRange ? inside.start : kLevels);
  }
}

decltype(&vadozaess::mirror) operationFor(TQISPTransformType type) {
  switch (type) {
    case TQISPTransformType::rotateRight90:
      return vadozaess::rotate_right_90;
    case TQISPTransformType::rotate180:
      return vadozaess::rotate_180;
    case TQISPTransformType::rotateLeft90:
      return vadozaess::rotate_left_90;
    case TQISPTransformType::mirror:
      return vadozaess::mirror;
    default:
      return nullptr;
  }
}

}  // namespace

Data pseudo(int width, int height, std::span<const std::uint16_t> picture, std::span<const std::uint16_t> map,
            std::span<const std::int32_t> palette, TemperatureWindow window) {
  const std::size_t count = pixelCount(width, height, std::min(picture.size(), map.size()));
  if (count == 0 || palette.size() < kPaletteLength) return {};
  const Colours colours = coloursOf(palette);
  const WindowSamples inside = samplesIn(window);
  return Data::make(count * sizeof(Rgba), [&](std::span<std::uint8_t> pixels) {
    // The choosing vectorises and the looking up does not, so they take turns on runs that stay in the cache.
    std::array<std::uint16_t, 2048> indexes;
    for (std::size_t first = 0; first < count; first += indexes.size()) {
      const std::size_t run = std::min(indexes.size(), count - first);
      vectorised<chooseColours>(&picture[first], &map[first], run, inside, indexes.data());
      lookUp(colours, indexes.data(), run, &pixels[first * sizeof(Rgba)]);
    }
  });
}

Data grayRGBAPseudo(int width, int height, std::span<const std::uint8_t> levels,
                    std::span<const std::int32_t> palette) {
  const std::size_t count = pixelCount(width, height, levels.size());
  if (count == 0 || palette.size() < kPaletteLength) return {};
  return Data::make(count * sizeof(Rgba), [&](std::span<std::uint8_t> pixels) {
    lookUp(coloursOf(palette), levels.data(), count, pixels.data());
  });
}

Data rotate(int width, int height, TQISPTransformType type, std::span<const std::uint16_t> frame) {
  const std::size_t count = pixelCount(width, height, frame.size());
  const auto operation = operationFor(type);
  if (count == 0 || operation == nullptr) return {};
  return Data::makeSamples(count, [&](std::span<std::uint16_t> turned) {
    operation(frame.data(), {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)},
              vadozaess::IR_PROC_src_fmt_t::kY14, turned.data());
  });
}

}  // namespace talov7::isp::display
