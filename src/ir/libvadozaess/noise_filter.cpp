#include <array>
#include <cstdlib>
#include <utility>

#include "ir/libvadozaess/library.hpp"
#include "platform/vectorised.hpp"

namespace talov7::vadozaess {
namespace {

constexpr int kRadius = 2;
constexpr int kSide = 2 * kRadius + 1;
constexpr int kClasses = 6;

/// Samples that differ from the centre by this much belong to another surface and have no weight.
constexpr int kEdge = 16;

/// By distance class and absolute difference.
constexpr std::int32_t snr_weight_table[kClasses][kEdge] = {
    {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  //
    {7, 7, 6, 6, 5, 4, 4, 3, 3, 2, 1, 1, 0, 0, 0, 0},   //
    {6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0},   //
    {5, 5, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 0, 0, 0, 0},   //
    {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0},   //
    {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0},
};

/// The distance class by absolute row and column offset.
constexpr int kClassAt[kRadius + 1][kRadius + 1] = {{0, 1, 3}, {1, 2, 4}, {3, 4, 5}};

constexpr std::int32_t weightOf(std::uint32_t distanceClass, std::int32_t difference) {
  if (difference <= -kEdge || difference >= kEdge) return 0;
  return snr_weight_table[distanceClass][difference < 0 ? -difference : difference];
}

/// A class's weights as a staircase: a sample earns one point for every step that its difference stays
/// below. Comparisons vectorise where a table look-up would not.
template <int Class>
constexpr auto kSteps = [] {
  std::array<std::uint16_t, snr_weight_table[Class][0]> steps{};
  for (const std::int32_t weight : snr_weight_table[Class]) {
    for (std::int32_t step = 0; step < weight; ++step) ++steps[step];
  }
  return steps;
}();

template <int Class, std::size_t... Step>
constexpr std::int16_t climb(std::uint16_t gap, std::index_sequence<Step...> /*steps*/) {
  return (static_cast<std::int16_t>(gap < kSteps<Class>[Step]) + ...);
}

/// Neighbouring pixels of one row that are filtered together.
class Block {
 public:
  static constexpr int kPixels = 32;

  explicit Block(const std::uint16_t* centres) : centres_(centres) { weights_.fill(snr_weight_table[0][0]); }

  /// Weighs the five samples of a row that lies `RowDistance` above or below the centres.
  template <int RowDistance>
  void addRow(const std::uint16_t* row) {
    add<kClassAt[RowDistance][2]>(row - 2);
    add<kClassAt[RowDistance][1]>(row - 1);
    if constexpr (RowDistance != 0) add<kClassAt[RowDistance][0]>(row);
    add<kClassAt[RowDistance][1]>(row + 1);
    add<kClassAt[RowDistance][2]>(row + 2);
  }

  void write(std::uint16_t* __restrict out) const {
    // Single precision divides such small integers exactly enough to truncate, and does it in vectors.
    for (int i = 0; i < kPixels; ++i) {
      out[i] = centres_[i] - static_cast<int>(static_cast<float>(differences_[i]) / weights_[i]);
    }
  }

 private:
  template <int Class>
  void add(const std::uint16_t* __restrict samples) {
    for (int i = 0; i < kPixels; ++i) {
      const std::uint16_t centre = centres_[i];
      const std::uint16_t sample = samples[i];
      const std::uint16_t gap = centre > sample ? centre - sample : sample - centre;
      const std::int16_t weight = climb<Class>(gap, std::make_index_sequence<kSteps<Class>.size()>());
      weights_[i] += weight;
      differences_[i] += weight * static_cast<std::int16_t>(centre - sample);
    }
  }

  const std::uint16_t* __restrict centres_;
  std::array<std::int16_t, kPixels> weights_;
  std::array<std::int16_t, kPixels> differences_{};
};

/// A weighted mean stays between its samples, so the result needs no clamp.
inline std::uint16_t filterPixel(const std::uint16_t* frame, Resolution resolution, int x, int y) {
  const std::ptrdiff_t width = resolution.width;
  const int centre = frame[y * width + x];
  int weights = 0;
  int differences = 0;
  for (int row = std::max(y - kRadius, 0); row <= std::min(y + kRadius, resolution.height - 1); ++row) {
    for (int column = std::max(x - kRadius, 0); column <= std::min(x + kRadius, resolution.width - 1);
         ++column) {
      const int difference = centre - frame[row * width + column];
      const int weight = weightOf(kClassAt[std::abs(row - y)][std::abs(column - x)], difference);
      weights += weight;
      differences += weight * difference;
    }
  }
  return weights == 0 ? centre : centre - differences / weights;
}

TALOV7_VECTORISED void filterRow(const std::uint16_t* frame, Resolution resolution, int y,
                                 std::uint16_t* out) {
  const std::ptrdiff_t width = resolution.width;
  const int lastBlock = resolution.width - kRadius - Block::kPixels;
  int x = 0;
  if (lastBlock >= kRadius) {
    for (; x < kRadius; ++x) out[x] = filterPixel(frame, resolution, x, y);
    for (; x < width - kRadius; x += Block::kPixels) {
      x = std::min(x, lastBlock);  // The last block overlaps the one before it.
      const std::uint16_t* centres = frame + y * width + x;
      Block block(centres);
      block.addRow<0>(centres);
      for (const int side : {-1, 1}) {
        if (inside(resolution, x, y + side)) block.addRow<1>(centres + side * width);
        if (inside(resolution, x, y + 2 * side)) block.addRow<2>(centres + 2 * side * width);
      }
      block.write(out + x);
    }
  }
  for (; x < width; ++x) out[x] = filterPixel(frame, resolution, x, y);
}

/// One debug line for every sample of the pixel's window that lies outside the frame.
void reportSkippedSamples(Resolution resolution, int x, int y) {
  for (int i = 0; i < kSide * kSide; ++i) {
    if (!inside(resolution, x + i % kSide - kRadius, y + i / kSide - kRadius)) {
      VADOZA_DEBUG_IN("snr_one_pixel_process", "out of the resolution");
    }
  }
}

}  // namespace

std::int32_t snr_weight_get(std::uint32_t distance_class, std::int32_t difference) {
  return distance_class < kClasses ? weightOf(distance_class, difference) : kInvalid;
}

std::uint16_t snr_one_pixel_process(const std::uint16_t* source, Resolution resolution, std::int32_t x,
                                    std::int32_t y) {
  if (source == nullptr || !inside(resolution, x, y)) return 0;
  reportSkippedSamples(resolution, x, y);
  return filterPixel(source, resolution, x, y);
}

int y14_image_spatial_noise_reduction(const std::uint16_t* source, Resolution resolution,
                                      std::uint16_t* destination) {
  if (source == nullptr || destination == nullptr) return VADOZA_FAIL("data is NULL");
  const bool debugging = vadoza_debug_print != vadoza_debug_void;
  for (int y = 0; y < resolution.height; ++y) {
    for (int x = 0; debugging && x < resolution.width; ++x) reportSkippedSamples(resolution, x, y);
    vectorised<filterRow>(source, resolution, y, destination + std::ptrdiff_t{y} * resolution.width);
  }
  return kOk;
}

}  // namespace talov7::vadozaess
