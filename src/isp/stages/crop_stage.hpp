#pragma once

#include "isp/stages/stage.hpp"
#include "talov7/isp/core/image_helpers.hpp"

namespace talov7::isp {

/// Cuts the image window out of the sensor frame or, after the zoom, out of the middle of the zoomed image
/// and temperature map.
class TQISPCropPipline final : public TQISPPipline {
 public:
  explicit TQISPCropPipline(StageContext& context);

  bool afterZoom() const { return afterZoom_; }
  void setAfterZoom(bool after) { afterZoom_ = after; }

  /// The zoomed temperature map, which is cropped in place; null for none.
  std::uint16_t* solvedTempBuffer() const { return solvedTempBuffer_; }
  void setSolvedTempBuffer(std::uint16_t* buffer) { solvedTempBuffer_ = buffer; }

 private:
  Outcome work() override;
  Outcome cropSensorFrame();
  Outcome cropZoomedFrame();
  Outcome crop(Y14* source, FrameSize sourceSize, int startRow, int startColumn, Y14* destination);

  bool afterZoom_ = false;
  std::uint16_t* solvedTempBuffer_ = nullptr;
};

}  // namespace talov7::isp
