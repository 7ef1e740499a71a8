/*
 * Corrects dead pixels from `image_frame1` to `image_frame2`. The constructor also sets up and
 * registers the calibration, which works on `k_data`, but `work` runs only the correction.
 */
#include "isp/stages/dpc_stage.hpp"

#include "talov7/isp/modules/dpc.hpp"

namespace talov7::isp {

TQISPDPCPipline::TQISPDPCPipline(StageContext& context) : TQISPPipline(context, "TQISPDPCPipline") {
  init_dp_calibration_handle(common_handle.k_data);
  registerModule(Slot::dp_calibration, dp_calibration_handle);
  init_dp_correction_handle(image_frame1, image_frame2);
  registerModule(Slot::dp_correction, dp_correction_handle);
}

TQISPPipline::Outcome TQISPDPCPipline::work() {
  // Both calibration states are offered for hand-over on each frame, ahead of the correction, so a
  // correction that fails does not hold them back.
  const cali_status_t& status = common_handle.cali_status;
  context().handOver.offer(status.dp_auto_cali_status, "prepare dpc auto calibration data");
  context().handOver.offer(status.dp_manual_cali_status, "prepare dpc manual calibration data");
  return runModule(dp_correction_handle, {.label = "dpc", .dump = {TQISPFetchDPC, "dpc"}},
                   [] { return dp_correction(&dp_correction_handle); });
}

}  // namespace talov7::isp
