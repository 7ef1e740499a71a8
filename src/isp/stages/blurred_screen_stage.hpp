#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Judges whether the K/B-corrected frame is garbled, and passes it on unchanged.
class TQISPBlurredScreenPipline final : public TQISPPipline {
 public:
  explicit TQISPBlurredScreenPipline(StageContext& context);

  /// The verdict on the last frame that was examined.
  bool blurredScreenChecked() const { return blurred_; }

 private:
  Outcome work() override;

  bool blurred_ = false;
};

}  // namespace talov7::isp
