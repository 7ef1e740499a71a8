#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Stretches the scene's levels over the range of the display, with version 1 until another is installed.
class TQISPAGCPipline final : public TQISPPipline {
 public:
  explicit TQISPAGCPipline(StageContext& context);

  /// Only stored.
  Y14* imageBuffer1() const { return imageBuffer1_; }
  void setImageBuffer1(Y14* buffer) { imageBuffer1_ = buffer; }
  Y14* imageBuffer2() const { return imageBuffer2_; }
  void setImageBuffer2(Y14* buffer) { imageBuffer2_ = buffer; }

 private:
  Outcome work() override;

  Y14* imageBuffer1_ = nullptr;
  Y14* imageBuffer2_ = nullptr;
};

}  // namespace talov7::isp
