#pragma once

#include "isp/core/memory.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Magnifies the image in `image_frame1`, and the temperature map with it, by the zoom rate.
class TQISPZoomPipline final : public TQISPPipline {
 public:
  explicit TQISPZoomPipline(StageContext& context);

  /// The temperature map, which is zoomed in place and so needs room for the largest zoom; null for none.
  std::uint16_t* solvedTempBuffer() const { return solvedTempBuffer_; }
  void setSolvedTempBuffer(std::uint16_t* buffer) { solvedTempBuffer_ = buffer; }

 private:
  Outcome work() override;
  bool zoomMap();

  std::uint16_t* solvedTempBuffer_ = nullptr;
  Buffer<std::uint16_t> unzoomedMap_;
};

}  // namespace talov7::isp
