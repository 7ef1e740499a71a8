/*
 * Has a module examine `image_frame1` and keeps its verdict as a flag, while the image itself goes
 * on untouched. The module is set up with an input only, so `work` names the stage's own input as
 * the result.
 */
#include "isp/stages/blurred_screen_stage.hpp"

#include "talov7/isp/modules/blurred_screen.hpp"

namespace talov7::isp {

TQISPBlurredScreenPipline::TQISPBlurredScreenPipline(StageContext& context)
    : TQISPPipline(context, "TQISPBlurredScreenPipline") {
  init_blurred_screen_handle(image_frame1);
  registerModule(Slot::blurred_screen, blurred_screen_handle);
}

TQISPPipline::Outcome TQISPBlurredScreenPipline::work() {
  std::int32_t result = 0;
  const Outcome outcome = runModule(blurred_screen_handle, {.label = "blurred screen"}, [&] {
    return blurred_screen_process(&blurred_screen_handle, 0, &result);
  });
  console::log("blurredScreenChecked =====> %d", result);
  blurred_ = result != 0;
  // Only a failure is passed on as it is; any other outcome hands on the input buffer.
  return outcome == Outcome::failed ? outcome : produced(inputBuffer());
}

}  // namespace talov7::isp
