#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Inverts the polarity: of the sensor frame in place or, after the noise reduction, of a copy of its input
/// for the temperature modules.
class TQISPHotReversePipline final : public TQISPPipline {
 public:
  explicit TQISPHotReversePipline(StageContext& context) : TQISPPipline(context, "TQISPHotReversePipline") {}

  bool afterSnr() const { return afterSnr_; }
  void setAfterSnr(bool after) { afterSnr_ = after; }

  /// How many samples of the sensor frame are inverted.
  std::int32_t pixelNum() const { return pixelNum_; }
  void setPixelNum(std::int32_t count) { pixelNum_ = count; }

 private:
  Outcome work() override;
  Y14* bypassBuffer() const override { return raw_frame; }

  bool afterSnr_ = false;
  std::int32_t pixelNum_ = 0;
};

}  // namespace talov7::isp
