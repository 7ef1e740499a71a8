#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Corrects `temp_frame1` for the environment.
class TQISPENVPipline final : public TQISPPipline {
 public:
  explicit TQISPENVPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
