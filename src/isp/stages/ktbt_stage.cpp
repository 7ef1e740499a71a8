/*
 * Runs the drift compensation from `temp_frame1` to `temp_frame2`, after offering the state of the
 * second calibration for hand-over.
 */
#include "isp/stages/ktbt_stage.hpp"

#include "talov7/isp/modules/ktbt.hpp"

namespace talov7::isp {

TQISPKTBTPipline::TQISPKTBTPipline(StageContext& context) : TQISPPipline(context, "TQISPKTBTPipline") {
  init_ktbt_handle(temp_frame1, temp_frame2);
  registerModule(Slot::ktbt, ktbt_handle);
}

TQISPPipline::Outcome TQISPKTBTPipline::work() {
  // Must come before the module runs; without a new `setVTemp` the previous reading is used again,
  // at first 8000.
  ktbt_priv_handle.vtemp = vTemp_;
  context().handOver.offer(common_handle.cali_status.second_cali_status, "prepare ktbt calibration data");
  return runModule(ktbt_handle,
                   {.label = "ktbt", .handleName = "ktbt_handle", .dump = {TQISPFetchKTBT, "ktbt"}},
                   [] { return ktbt_process(&ktbt_handle, 0); });
}

}  // namespace talov7::isp
