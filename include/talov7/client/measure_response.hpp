#pragma once

#include <optional>

#include "talov7/platform/geometry.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The answer to a temperature query, in °C. A point has only the two averages.
struct TQTempMeasureResponse {
  /// Corrected for emissivity, ambient temperature and distance.
  std::optional<float> maxTemp;
  std::optional<float> minTemp;
  std::optional<float> averageTemp;

  /// As they stand in the map.
  std::optional<float> org_maxTemp;
  std::optional<float> org_minTemp;
  std::optional<float> org_averageTemp;

  /// The column and row of the extremes.
  Point maxCor;
  Point minCor;
};

}  // namespace talov7
#pragma GCC visibility pop
