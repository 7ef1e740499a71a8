#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Turns `temp_frame1` into the temperature map. It also sets up the second calibration and the second
/// correction, which start from the tables of the drift and environment stages: make those first.
class TQISPNUCPipline final : public TQISPPipline {
 public:
  explicit TQISPNUCPipline(StageContext& context);

  /// Where the map is copied to; not owned, and null for nowhere. A frame that fails leaves it as it is.
  std::uint16_t* outputTempBuffer() const { return outputTempBuffer_; }
  void setOutputTempBuffer(std::uint16_t* buffer) { outputTempBuffer_ = buffer; }

 private:
  Outcome work() override;
  Y14* bypassBuffer() const override { return nullptr; }

  std::uint16_t* outputTempBuffer_ = nullptr;
};

}  // namespace talov7::isp
