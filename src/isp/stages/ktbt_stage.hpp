#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Compensates `temp_frame1` for the focal plane's drift, and hosts the second calibration.
class TQISPKTBTPipline final : public TQISPPipline {
 public:
  explicit TQISPKTBTPipline(StageContext& context);

  /// The focal-plane reading that came with the frame.
  std::uint16_t vTemp() const { return vTemp_; }
  void setVTemp(std::uint16_t reading) { vTemp_ = reading; }

 private:
  Outcome work() override;
  Y14* bypassBuffer() const override { return nullptr; }

  std::uint16_t vTemp_ = 8000;
};

}  // namespace talov7::isp
