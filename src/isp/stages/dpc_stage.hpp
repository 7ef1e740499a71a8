#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Replaces the dead pixels, and hosts the two calibrations that find them.
class TQISPDPCPipline final : public TQISPPipline {
 public:
  explicit TQISPDPCPipline(StageContext& context);

 private:
  Outcome work() override;
};

}  // namespace talov7::isp
