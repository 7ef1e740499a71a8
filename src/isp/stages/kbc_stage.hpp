#pragma once

#include <algorithm>
#include <span>

#include "isp/stages/stage.hpp"
#include "talov7/platform/data.hpp"

namespace talov7::isp {

/// Evens out the pixels' gains and offsets about the level of the sensor gain, and hosts the K and B
/// calibrations.
class TQISPKBCPipline final : public TQISPPipline {
 public:
  explicit TQISPKBCPipline(StageContext& context);

  /// A copy of the last frame's result, which outlasts the later stages and goes out with the answer as it
  /// is; zeros before the first frame.
  const Data& corrected() const { return corrected_; }
  const Y14* correctedImage() const { return corrected_.samples().data(); }

 private:
  Outcome work() override;
  Y14* bypassBuffer() const override { return nullptr; }

  Data corrected_ = Data::makeSamples(imageSamples(),
                                      [](std::span<Y14> image) { std::fill(image.begin(), image.end(), 0); });
};

}  // namespace talov7::isp
