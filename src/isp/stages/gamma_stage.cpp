/*
 * Runs the gamma module from `image_frame1` to `image_frame2` through the global `gamma_handle`,
 * which the constructor sets up and registers before the first frame.
 */
#include "isp/stages/gamma_stage.hpp"

#include "talov7/isp/modules/gamma.hpp"

namespace talov7::isp {

TQISPGammaPipline::TQISPGammaPipline(StageContext& context) : TQISPPipline(context, "TQISPGammaPipline") {
  init_gamma_handle(image_frame1, image_frame2);
  registerModule(Slot::gamma, gamma_handle);
}

TQISPPipline::Outcome TQISPGammaPipline::work() {
  return runModule(gamma_handle, {.label = "gamma", .handleName = "gamma_handle", .needsInput = true},
                   [] { return gamma_process(&gamma_handle); });
}

}  // namespace talov7::isp
