/*
 * Offers the offset-code calibration flag to the hand-over, then hands on the buffer set as its
 * output.
 */
#include "isp/stages/ooc_stage.hpp"

namespace talov7::isp {

TQISPOOCPipline::TQISPOOCPipline(StageContext& context) : TQISPPipline(context, "TQISPOOCPipline") {}

TQISPPipline::Outcome TQISPOOCPipline::work() {
  context().handOver.offer(context().ooc_calibrating);
  return produced(outputBuffer());
}

}  // namespace talov7::isp
