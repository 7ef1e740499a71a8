#include "isp/stages/agc_stage.hpp"

#include "isp/modules/agc.hpp"

namespace talov7::isp {

TQISPAGCPipline::TQISPAGCPipline(StageContext& context) : TQISPPipline(context, "TQISPAGCPipline") {
  init_agc_handle_2(image_frame1, image_frame2);
  registerModule(Slot::agc, agc_handle);
}

TQISPPipline::Outcome TQISPAGCPipline::work() {
  bool mapped = false;
  const Outcome outcome = runModule(
      agc_handle,
      {.label = "agc", .handleName = "agc_handle", .dump = {TQISPFetchAGC, "agc"}, .needsInput = true},
      [&mapped] { return mapTones(&agc_handle, mapped); });
  // A frame that the module could not map, such as one of a single level, goes on as it came: the module
  // leaves its output as it was, and that is not this frame.
  return outcome == Outcome::produced && !mapped ? producedUnchanged() : outcome;
}

}  // namespace talov7::isp
