/*
 * Runs the brightness and contrast module from `image_frame1` to `image_frame2`. The constructor
 * sets up and registers `bc_handle`, the global handle that `work` then processes for each frame.
 */
#include "isp/stages/bc_stage.hpp"

#include "talov7/isp/modules/bc.hpp"

namespace talov7::isp {

TQISPBCPipline::TQISPBCPipline(StageContext& context) : TQISPPipline(context, "TQISPBCPipline") {
  init_bc_handle(image_frame1, image_frame2);
  registerModule(Slot::bc, bc_handle);
}

TQISPPipline::Outcome TQISPBCPipline::work() {
  return runModule(
      bc_handle,
      {.label = "bc", .handleName = "bc_handle", .dump = {TQISPFetchAGC, "bc"}, .needsInput = true},
      [] { return bc_process(&bc_handle, 0); });
}

}  // namespace talov7::isp
