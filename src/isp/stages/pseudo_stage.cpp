/*
 * Codes the image with the pseudo colour module, which is set up to read `image_frame1` and write
 * `image_frame2`. For the run, `runModule` points it at the buffer that the chain handed over.
 */
#include "isp/stages/pseudo_stage.hpp"

#include "talov7/isp/modules/pseudo_color.hpp"

namespace talov7::isp {

TQISPPSEUDOPipline::TQISPPSEUDOPipline(StageContext& context) : TQISPPipline(context, "TQISPPSEUDOPipline") {
  init_pseudo_color_handle(image_frame1, image_frame2);
  registerModule(Slot::pseudo, pseudo_handle);
}

TQISPPipline::Outcome TQISPPSEUDOPipline::work() {
  // With `resultInInput` false, `image_frame1` is not noted as holding the result.
  return runModule(pseudo_handle,
                   {.label = "pseudo",
                    .handleName = "pseudo_handle",
                    .dump = {TQISPFetchPseudo, "pseudo"},
                    .needsInput = true,
                    .resultInInput = false},
                   [] { return pseudo_color_process(&pseudo_handle, 0); });
}

}  // namespace talov7::isp
