/*
 * Computes the radiance at each pixel and redoes only what differs from the last scene. A look
 * finds the changed area, turns its surfaces into emitted radiance, blurs that into the focused
 * picture and adds a halo if pixels are overloaded. The order matters: the comparison needs the
 * remembered scene before radiate() overwrites it, and the halo must land on freshly blurred
 * values, or it would add up from look to look.
 */
#include "optics.hpp"

#include <array>
#include <cstring>
#include <numbers>

#include "area.hpp"
#include "radiometry.hpp"
#include "specimen.hpp"

namespace talov7::sim {
namespace {

/// The share of a pixel's light that lands on each of its neighbours, in either direction.
constexpr float kBlur = 0.18F;

/// In W/(m²·sr): that of a black body of about 1200 °C.
constexpr float kOverloadRadiance = 3900;

/// An overloaded pixel heats those around it: by so much next to it, and not at all from this far.
constexpr float kHaloRadiance = 1400;
constexpr float kHaloRadius = 16;

/// Each pixel's distance from the nearest of some, up to the halo's radius, by two chamfer sweeps.
std::vector<float> distancesFrom(std::span<const Pixel> pixels) {
  constexpr float kDiagonal = std::numbers::sqrt2_v<float>;
  std::vector<float> distances(kImagePixels, kHaloRadius);
  for (const Pixel& pixel : pixels) distances[pixel.y * kImageWidth + pixel.x] = 0;
  // Places beyond the left, right and top edges count as far away. The bottom needs no check, as a
  // sweep looks only at its own row and the one above.
  const auto at = [&](int x, int y) {
    return x >= 0 && x < kImageWidth && y >= 0 ? distances[y * kImageWidth + x] : kHaloRadius;
  };
  // The first sweep carries distances right and down. Reversing the array turns the picture by
  // half a turn, so the same code then carries them left and up, and the second reversal restores
  // the order.
  for (int sweep = 0; sweep < 2; ++sweep) {
    forEachPixel(kWholeImage, [&](int x, int y) {
      distances[y * kImageWidth + x] = std::min({at(x, y), at(x - 1, y) + 1, at(x, y - 1) + 1,
                                                 at(x - 1, y - 1) + kDiagonal, at(x + 1, y - 1) + kDiagonal});
    });
    std::reverse(distances.begin(), distances.end());
  }
  return distances;
}

}  // namespace

Optics::Optics() : emitted_(kImagePixels), focused_(kImagePixels) {}

Area Optics::look(const Scene& scene) {
  const Area changed = changesIn(scene);
  if (isEmpty(changed)) return {};
  hasLooked_ = true;
  radiate(scene, changed);

  // A halo reaches far, so the whole picture is redone whenever there was or is one.
  const Area blurred = overloaded_.empty() ? clipped(changed, 1) : kWholeImage;
  // Until here the list is that of the previous look, which decided the area above. The new list
  // is complete even for a partial area, because the rest had no overloaded pixels.
  overloaded_.clear();
  focus(blurred);
  if (overloaded_.empty()) return blurred;
  addHalo();
  return kWholeImage;
}

Area Optics::changesIn(const Scene& scene) const {
  // The ambient temperature is reflected by the surfaces, so a change of it can touch every pixel.
  if (!hasLooked_ || scene.ambientCelsius() != seen_.ambientCelsius()) return kWholeImage;
  constexpr int kTile = 16;
  Area changed;
  for (int y = 0; y < kImageHeight; ++y) {
    const auto now = std::as_bytes(scene.row(y));
    const auto before = std::as_bytes(seen_.row(y));
    if (std::memcmp(now.data(), before.data(), now.size()) == 0) continue;
    // The image width must be a multiple of kTile, or the last comparison would run past the row.
    for (int x = 0; x < kImageWidth; x += kTile) {
      const std::size_t start = x * sizeof(Surface);
      if (std::memcmp(&now[start], &before[start], kTile * sizeof(Surface)) != 0) {
        changed = united(changed, {x, y, kTile, 1});
      }
    }
  }
  return changed;
}

void Optics::radiate(const Scene& scene, Area area) {
  const Blackbody& curve = Blackbody::curve();
  const float ambient = curve.radiance(scene.ambientCelsius());
  seen_.setAmbientCelsius(scene.ambientCelsius());
  for (int y = area.y; y < area.y + area.height; ++y) {
    const Surface* surfaces = scene.row(y).data() + area.x;
    float* emitted = &emitted_[y * kImageWidth + area.x];
    for (int i = 0; i < area.width; ++i) {
      // The comparison also turns a NaN into 0, and values above 1 are capped.
      const float emissivity = surfaces[i].emissivity > 0 ? std::min(surfaces[i].emissivity, 1.0F) : 0;
      // What a surface does not emit it reflects from its surroundings: at emissivity 0.9, a tenth
      // of the ambient radiance is mixed in.
      emitted[i] = ambient + emissivity * (curve.radiance(surfaces[i].celsius) - ambient);
    }
    std::copy_n(surfaces, area.width, seen_.row(y).data() + area.x);
  }
}

// Blurs down the columns, then along the rows. The weights 0.18, 0.64 and 0.18 add up to 1, so an
// even picture keeps its level, while a lone bright pixel keeps 0.64 * 0.64, about 41 %.
void Optics::focus(Area area) {
  const auto blur = [](float before, float here, float after) {
    return kBlur * (before + after) + (1 - 2 * kBlur) * here;
  };
  const auto emittedRow = [&](int y) { return &emitted_[std::clamp(y, 0, kImageHeight - 1) * kImageWidth]; };
  const Area wider = clipped(area, 1);
  // One spare element at each end lets the row blur read line[-1] and line[kImageWidth]; they
  // repeat the edge pixels.
  std::array<float, kImageWidth + 2> padded{};
  float* line = &padded[1];
  for (int y = area.y; y < area.y + area.height; ++y) {
    const float* above = emittedRow(y - 1);
    const float* here = emittedRow(y);
    const float* below = emittedRow(y + 1);
    for (int x = wider.x; x < wider.x + wider.width; ++x) line[x] = blur(above[x], here[x], below[x]);
    padded.front() = line[0];
    padded.back() = line[kImageWidth - 1];
    float* focused = &focused_[y * kImageWidth];
    for (int x = area.x; x < area.x + area.width; ++x) {
      focused[x] = blur(line[x - 1], line[x], line[x + 1]);
      // Tested before the halo is added, so a halo cannot overload further pixels.
      if (focused[x] > kOverloadRadiance) overloaded_.push_back({x, y});
    }
  }
}

void Optics::addHalo() {
  const std::vector<float> distances = distancesFrom(overloaded_);
  for (int i = 0; i < kImagePixels; ++i) {
    // Falls off with the square: 1400 on the pixel itself, 350 at distance 8 and nothing from 16.
    const float nearness = 1 - distances[i] / kHaloRadius;
    focused_[i] += kHaloRadiance * nearness * nearness;
  }
}

}  // namespace talov7::sim
