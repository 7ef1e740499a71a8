/*
 * Registers two modules: one calibrates on `image_frame1`, the other corrects from `image_frame1`
 * into `image_frame2`. A frame runs only the correction here; the calibration is merely offered to
 * the hand-over.
 */
#include "isp/stages/rmvc_stage.hpp"

#include "talov7/isp/modules/rmvc.hpp"

namespace talov7::isp {

TQISPRMVCPipline::TQISPRMVCPipline(StageContext& context) : TQISPPipline(context, "TQISPRMVCPipline") {
  init_rmvc_calibration_handle(image_frame1);
  registerModule(Slot::rmvc_calibration, rmvc_calibration_handle);
  init_rmvc_correction_handle(image_frame1, image_frame2);
  registerModule(Slot::rmvc_correction, rmvc_correction_handle);
}

TQISPPipline::Outcome TQISPRMVCPipline::work() {
  // The offer comes first, so it is made even in a frame whose correction fails.
  context().handOver.offer(common_handle.cali_status.rmvc_cali_status, "prepare rmvc calibration data");
  return runModule(rmvc_correction_handle,
                   {.label = "rmvc", .handleName = "rmvc_correction_handle", .needsInput = true},
                   [] { return rmvc_correction(&rmvc_correction_handle); });
}

}  // namespace talov7::isp
