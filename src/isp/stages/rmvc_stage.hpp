#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Removes the housing pattern, and hosts its calibration.
class TQISPRMVCPipline final : public TQISPPipline {
 public:
  explicit TQISPRMVCPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
