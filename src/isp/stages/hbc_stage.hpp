#pragma once

#include "isp/stages/stripe_stage.hpp"

namespace talov7::isp {

/// Removes the stripes of the rows.
class TQISPHBCPipline final : public StripeStage {
 public:
  explicit TQISPHBCPipline(StageContext& context) : StripeStage(context, Axis::rows) {}
};

}  // namespace talov7::isp
