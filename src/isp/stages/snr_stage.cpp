/*
 * Smooths a frame with the `snr3` kernel or with the module behind `snr_handle`, as `useKernel_`
 * says. The kernel works with parameters and weights settled once in the constructor, writes to
 * `image_frame2` and hands that on.
 */
#include "isp/stages/snr_stage.hpp"

#include "isp/core/config.hpp"
#include "talov7/isp/modules/snr.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

TQISPSNRPipline::TQISPSNRPipline(StageContext& context) : TQISPPipline(context, "TQISPSNRPipline") {
  const Config config = Config::load();
  config.section("snr", "snr_v3")
      .read({
          {"sigma", params_.sigma},
          {"sigma_s", params_.sigma_s},
          {"gamma_r", params_.gamma_r},
          {"gamma_f", params_.gamma_f},
      });
  // The weights follow from `sigma_s`, so they are computed after the configuration has been read.
  weights_ = spatialWeights(params_.sigma_s);
}

TQISPPipline::Outcome TQISPSNRPipline::work() {
  if (!useKernel_) {
    return runModule(snr_handle, {.label = "snr CPU", .dump = {TQISPFetchSNR, "snr"}, .resultInInput = false},
                     [] { return snr_process(&snr_handle); });
  }
  if (!hasFrameOf(size_) || !scratch_) return Outcome::failed;

  const std::span input = imageAt(inputBuffer());
  const std::span output = imageAt(image_frame2);
  // Now, because the output may replace the input.
  const int inputSample = probe(input);
  dump(TQISPFetchSNR, "snr_input", input.data());
  {
    const StageTimer timer("snr GPU");
    snr3(input, output, weights_, size_, params_, scratch_);
  }
  console::log("snr input %d", inputSample);
  console::log("snr output %d", probe(output));
  dump(TQISPFetchSNR, "snr_output", output.data());
  // `image_frame2` now holds its own image. An older note would make a later failure copy another
  // image over this result.
  keepFor(image_frame2, image_frame2);
  return produced(image_frame2);
}

}  // namespace talov7::isp
