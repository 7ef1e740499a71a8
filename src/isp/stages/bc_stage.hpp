#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Applies the brightness and the contrast to the tone-mapped image.
class TQISPBCPipline final : public TQISPPipline {
 public:
  explicit TQISPBCPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
