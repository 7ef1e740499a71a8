#pragma once

// Transmittances by temperature and distance, and the interpolation between them, without checks or messages.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ir/arithmetic.hpp"
#include "talov7/ir/temp_correct.hpp"

namespace talov7::ruzuze {

/// A value this close to a grid point is on it.
constexpr double kGridTolerance = 0.001;

/// The first entry of an ascending list that lies clearly above the value; the list's size when none does.
inline std::size_t firstAbove(std::span<const double> list, double value) {
  const auto above = [value](double entry) { return entry - kGridTolerance >= value; };
  return std::find_if(list.begin(), list.end(), above) - list.begin();
}

/// The entry at or below the value; the first for a value below them all.
inline std::size_t bracket(std::span<const double> list, double value) {
  return std::max<std::size_t>(firstAbove(list, value), 1) - 1;
}

/// Which quarter of a humidity tau table holds for a relative humidity.
inline std::size_t humidityBin(double humidity) {
  constexpr double kBinStarts[] = {0.3, 0.5, 0.7};
  return std::upper_bound(std::begin(kBinStarts), std::end(kBinStarts), humidity) - kBinStarts;
}

/// A place on one axis of a grid, with the grid point at or below it.
struct GridPlace {
  std::size_t index;
  double value;
};

/// What is added before an interpolated value is truncated.
constexpr double kRoundDown = 0;
constexpr double kRoundToNearest = 0.5;

/// A row of Q14 transmittances for each temperature, a column for each distance. The last column has no
/// neighbour and holds for every distance from its own on.
struct TauGrid {
  const std::uint16_t* entries;
  std::span<const double> temperatures;
  std::span<const double> distances;

  /// Interpolates in distance alone, rounding down.
  std::uint16_t alongRow(std::size_t row, GridPlace distance) const {
    const std::size_t column = distance.index;
    if (column + 1 == distances.size()) return at(row, column);
    const auto [near, far, width] = weights(distances, distance);
    return toWord(near / width * at(row, column) + far / width * at(row, column + 1));
  }

  /// Interpolates in both directions. The row must not be the last.
  std::uint16_t between(GridPlace temperature, GridPlace distance, double rounding) const {
    const std::size_t row = temperature.index;
    const std::size_t column = distance.index;
    const auto [cool, warm, height] = weights(temperatures, temperature);
    if (column + 1 == distances.size()) {
      return toWord((cool * at(row, column) + warm * at(row + 1, column)) / height + rounding);
    }
    const auto [near, far, width] = weights(distances, distance);
    const double sum = cool * near * at(row, column) + cool * far * at(row, column + 1) +
                       warm * near * at(row + 1, column) + warm * far * at(row + 1, column + 1);
    return toWord(sum / (height * width) + rounding);
  }

  /// How a correct table is read: its hottest row holds for every target from its own temperature on.
  std::uint16_t atTarget(GridPlace temperature, GridPlace distance) const {
    return temperature.index + 1 < temperatures.size() ? between(temperature, distance, kRoundToNearest)
                                                       : alongRow(temperature.index, distance);
  }

 private:
  /// The weights of the grid points below and above a place, and their sum.
  struct Weights {
    double below, above, total;
  };

  static Weights weights(std::span<const double> axis, GridPlace place) {
    const double below = axis[place.index];
    const double above = axis[place.index + 1];
    return {above - place.value, place.value - below, std::abs(above - below)};
  }

  static std::uint16_t toWord(double value) { return ir::truncated<std::int32_t>(value); }

  std::uint16_t at(std::size_t row, std::size_t column) const {
    return entries[row * distances.size() + column];
  }
};

/// A caller's correct table, with or without its header.
class CorrectTable {
 public:
  explicit CorrectTable(const std::uint16_t* words) : words_(words) {}

  /// 1, 2 or 3.
  int generation() const {
    constexpr std::uint16_t kLastVersionOf1 = 63;
    constexpr std::uint16_t kLastVersionOf2 = 256;
    const std::uint16_t version = hasHeader() ? words_[1] : 0;
    return version <= kLastVersionOf1 ? 1 : version <= kLastVersionOf2 ? 2 : 3;
  }

  /// The entries, read as those of the given generation.
  TauGrid grid(int generation) const {
    constexpr std::size_t kHeaderWords = 128;
    const std::uint16_t* entries = words_ + (hasHeader() ? kHeaderWords : 0);
    if (generation == 1) return {entries, target_temp_table, dist_table};
    if (generation == 2) return {entries, new_target_temp_table, new_dist_table};
    return {entries, target_temp_table_v3, dist_table_v3};
  }

 private:
  bool hasHeader() const { return words_[2] == UINT16_MAX && words_[3] == UINT16_MAX; }

  const std::uint16_t* words_;
};

}  // namespace talov7::ruzuze
