#pragma once

#include "isp/stages/stage.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"

namespace talov7::isp {

/// The head of the temperature chain, where the offset-code calibration gets the raw frame. It changes
/// nothing.
class TQISPOOCPipline final : public TQISPPipline {
 public:
  explicit TQISPOOCPipline(StageContext& context);

  /// The size of the sensor frame.
  std::int32_t width() const { return width_; }
  void setWidth(std::int32_t width) { width_ = width; }
  std::int32_t height() const { return height_; }
  void setHeight(std::int32_t height) { height_ = height; }

  bool ooc_calibrating() const { return context().ooc_calibrating != 0; }

 private:
  Outcome work() override;

  std::int32_t width_ = kOocColumns;
  std::int32_t height_ = kOocRows;
};

}  // namespace talov7::isp
