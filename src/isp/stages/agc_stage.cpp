#include "isp/stages/agc_stage.hpp"

#include "talov7/isp/modules/agc.hpp"

namespace talov7::isp {

TQISPAGCPipline::TQISPAGCPipline(StageContext& context) : TQISPPipline(context, "TQISPAGCPipline") {
  init_agc_handle_2(image_frame1, image_frame2);
  registerModule(Slot::agc, agc_handle);
}

TQISPPipline::Outcome TQISPAGCPipline::work() {
  return runModule(
      agc_handle,
      {.label = "agc", .handleName = "agc_handle", .dump = {TQISPFetchAGC, "agc"}, .needsInput = true},
      [] { return agc_process(&agc_handle); });
}

}  // namespace talov7::isp
