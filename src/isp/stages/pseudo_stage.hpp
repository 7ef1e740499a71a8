#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Ends the image chain: codes the image as the grey YUV 4:2:2 picture of the answer.
class TQISPPSEUDOPipline final : public TQISPPipline {
 public:
  explicit TQISPPSEUDOPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
