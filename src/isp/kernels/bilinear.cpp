#include "isp/kernels/bilinear.hpp"

#include <algorithm>

#include "isp/core/samples.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

/// The destination is made in upright strips, so that all that depends on the column alone fits on the stack.
constexpr std::size_t kStripSamples = 256;

/// The source row or column at or before a destination's, and how far beyond it the destination's lies.
struct Position {
  std::size_t index;
  double fraction;
};

Position locate(std::size_t destination, double power, bool bordered) {
  // Always counted from the border: adding the 1 rounds, and the results depend on that rounding.
  const double place = static_cast<double>(destination) / power + 1.0;
  const auto whole = truncateTo<std::uint32_t>(place);
  return {bordered ? whole : whole - 1, place - whole};
}

/// For each sample of a strip, the offset of its left neighbour in a source row and its distance from it.
struct Strip {
  std::size_t count;
  std::size_t offset[kStripSamples];
  alignas(64) double fraction[kStripSamples];
};

/// The neighbours of a strip's samples in one source row, which serves several destination rows.
struct Neighbours {
  std::size_t row = SIZE_MAX;
  alignas(64) double left[kStripSamples];
  alignas(64) double right[kStripSamples];
};

template <std::size_t Channels, typename Sample>
void gather(const Sample* source, FrameSize size, std::size_t row, const Strip& strip, Neighbours& into) {
  if (into.row == row) return;
  into.row = row;
  const std::size_t length = row < size.rows ? size.columns * Channels : 0;
  const Sample* samples = source + row * length;
  const auto at = [=](std::size_t offset) { return offset < length ? samples[offset] : 0; };
  for (std::size_t i = 0; i < strip.count; ++i) {
    into.left[i] = at(strip.offset[i]);
    into.right[i] = at(strip.offset[i] + Channels);
  }
}

/// The order of the terms is part of the result: another sum would truncate differently.
template <typename Sample>
void blend(const Strip& strip, const Neighbours& top, const Neighbours& bottom, double fy,
           Sample* __restrict out) {
  const std::size_t count = strip.count;
  for (std::size_t i = 0; i < count; ++i) {
    const double fx = strip.fraction[i];
    const double value = ((1 - fy) * fx) * top.right[i] + ((1 - fy) * (1 - fx)) * top.left[i] +
                         (fy * (1 - fx)) * bottom.left[i] + (fy * fx) * bottom.right[i];
    out[i] = static_cast<Sample>(static_cast<std::int32_t>(value));
  }
}

template <std::size_t Channels, typename Sample>
void magnifyStrips(const Magnification& plan, const Sample* source, Sample* destination) {
  if (plan.destination.count() == 0) return;
  const std::size_t stride = plan.destination.columns * Channels;
  for (std::size_t first = 0; first < stride; first += kStripSamples) {
    Strip strip;
    strip.count = std::min(kStripSamples, stride - first);
    for (std::size_t i = 0; i < strip.count; ++i) {
      const Position x = locate((first + i) / Channels, plan.x, plan.bordered);
      strip.offset[i] = x.index * Channels + (first + i) % Channels;
      strip.fraction[i] = x.fraction;
    }

    Neighbours byParity[2];
    for (std::size_t row = 0; row < plan.destination.rows; ++row) {
      const Position y = locate(row, plan.y, plan.bordered);
      Neighbours& top = byParity[y.index % 2];
      Neighbours& bottom = byParity[(y.index + 1) % 2];
      gather<Channels>(source, plan.source, y.index, strip, top);
      gather<Channels>(source, plan.source, y.index + 1, strip, bottom);
      blend(strip, top, bottom, y.fraction, destination + row * stride + first);
    }
  }
}

TALOV7_VECTORISED void magnifyWords(const Magnification& plan, const std::uint16_t* source,
                                    std::uint16_t* destination) {
  magnifyStrips<1>(plan, source, destination);
}

}  // namespace

void magnify(const Magnification& plan, const std::uint16_t* source, std::uint16_t* destination) {
  vectorised<magnifyWords>(plan, source, destination);
}

void magnify(const Magnification& plan, const std::uint8_t* source, std::uint8_t* destination) {
  magnifyStrips<kThreeBytes>(plan, source, destination);
}

}  // namespace talov7::isp
