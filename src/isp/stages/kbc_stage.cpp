#include "isp/stages/kbc_stage.hpp"

#include "talov7/isp/modules/kbc.hpp"

namespace talov7::isp {

TQISPKBCPipline::TQISPKBCPipline(StageContext& context) : TQISPPipline(context, "TQISPKBCPipline") {
  init_k_calibration_handle(image_frame1);
  registerModule(Slot::k_calibration, k_calibration_handle);
  init_b_calibration_handle(image_frame1);
  registerModule(Slot::b_calibration, b_calibration_handle);
  init_kb_correction_handle(image_frame1, image_frame2);
  registerModule(Slot::kb_correction, kb_correction_handle);
}

TQISPPipline::Outcome TQISPKBCPipline::work() {
  context().handOver.offer(common_handle.cali_status.k_cali_status, "prepare k calibration data");
  context().handOver.offer(common_handle.cali_status.b_cali_status, "prepare b calibration data");
  // The temperature tables hold for this level alone. A set-up and a B calibration each leave another.
  common_handle.pix_average = pixAverageOf(context().configer.gainHigh);
  if (corrected_.samples().size() != imageSamples()) return Outcome::failed;
  const Outcome outcome = runModule(kb_correction_handle, {.label = "kbc", .dump = {TQISPFetchKBC, "kbc"}},
                                    [] { return kb_correction(&kb_correction_handle); });
  if (outcome == Outcome::produced) {
    // A new buffer, since a host may still hold the one of an earlier answer.
    corrected_ = Data::makeSamples(imageSamples(), [this](std::span<Y14> image) {
      copySamples(outputBuffer(), image.data(), image.size());
    });
  }
  return outcome;
}

}  // namespace talov7::isp
