#pragma once

#include "isp/stages/stripe_stage.hpp"

namespace talov7::isp {

/// Removes the stripes of the columns.
class TQISPVBCPipline final : public StripeStage {
 public:
  explicit TQISPVBCPipline(StageContext& context) : StripeStage(context, Axis::columns) {}
};

}  // namespace talov7::isp
