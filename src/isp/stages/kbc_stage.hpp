#pragma once

#include "isp/core/memory.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Evens out the pixels' gains and offsets about the level of the sensor gain, and hosts the K and B
/// calibrations.
class TQISPKBCPipline final : public TQISPPipline {
 public:
  explicit TQISPKBCPipline(StageContext& context);

  /// A copy of the last frame's result, which outlasts the later stages; zeros before the first frame.
  const Y14* correctedImage() const { return corrected_.data(); }

 private:
  Outcome work() override;
  Y14* bypassBuffer() const override { return nullptr; }

  Buffer<Y14> corrected_{imageSamples()};
};

}  // namespace talov7::isp
