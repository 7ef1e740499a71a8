#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Maps the image through `gamma_table`, which must have been loaded before.
class TQISPGammaPipline final : public TQISPPipline {
 public:
  explicit TQISPGammaPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
