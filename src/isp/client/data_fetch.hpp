#pragma once

#include <cstdint>

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// The debug data fetch: for a number of frames, a small record of each and the chosen stages' buffers.
struct DataFetch {
  /// Counts a frame, writes its record and tells the stages what to dump. When the fetch has had all its
  /// frames it ends instead, and the result is its completion.
  [[nodiscard]] Task beginFrame(StageContext& context, std::uint16_t vTemp, std::uint16_t centreSample);

  bool isFetchingData = false;
  std::uint64_t fetchAlgorithmType = 0;
  std::uint64_t fetchCount = 0;
  std::uint64_t maxFetchCount = 0;
  Task fetchDataComletion;
};

}  // namespace talov7::isp
