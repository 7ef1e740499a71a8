/*
 * Extracts the detail layer either with a kernel, whose blur is built once from the configuration,
 * or with the module behind `detail_extract_handle`. `setUseGPU` picks the path, and `work` turns
 * the success of either into the unchanged input buffer.
 */
#include "isp/stages/detail_extract_stage.hpp"

#include "isp/core/config.hpp"
#include "isp/kernels/detail.hpp"
#include "talov7/isp/modules/detail_extract.hpp"

namespace talov7::isp {

TQISPDetailExtractPipline::TQISPDetailExtractPipline(StageContext& context)
    : TQISPPipline(context, "TQISPDetailExtractPipline") {
  const Config config = Config::load();
  // Remembered because the constructor cannot report a failed load; the kernel path then fails on
  // each frame instead of running with a blur of size 0.
  configured_ = static_cast<bool>(config);
  float sigma = 0;
  int size = 0;
  config.section("detail_extract", "detail_extract_v1").read({{"sigma", sigma}, {"size", size}});
  // Unlike the module, the kernel does not insist on a sigma that its weights have no use for.
  blur_ = GaussianBlur(size, size == GaussianBlur::kFixedSide ? 1 : sigma);
}

void TQISPDetailExtractPipline::setUseGPU(bool use) {
  useKernel_ = use;
  // The constructor leaves the module alone, so this is where its handle gets set up, and each
  // call with false sets it up again.
  if (!use) init_detail_extract_handle(image_frame1);
}

TQISPPipline::Outcome TQISPDetailExtractPipline::work() {
  const Outcome outcome = useKernel_ ? extractWithKernel() : extractWithModule();
  return outcome == Outcome::failed ? outcome : produced(inputBuffer());
}

TQISPPipline::Outcome TQISPDetailExtractPipline::extractWithKernel() {
  std::int16_t* detail = common_handle.detail_data;
  // These checks also cover the two log lines below, which read the first sample of each buffer.
  if (!configured_ || inputBuffer() == nullptr || detail == nullptr) return Outcome::failed;
  {
    const StageTimer timer("detailExtract GPU");
    detailextract(inputBuffer(), common_handle.size(), blur_, detail);
  }
  console::log("detailExtract input %d", *inputBuffer());
  console::log("detailExtract output %d", *detail);
  dump({TQISPFetchDetailExtract, "detail_extract"}, inputBuffer(), detail);
  return Outcome::passed;
}

TQISPPipline::Outcome TQISPDetailExtractPipline::extractWithModule() {
  return runModule(detail_extract_handle,
                   {.label = "detailExtract CPU",
                    .handleName = "detail_extract_handle",
                    .dump = {TQISPFetchDetailExtract, "detail_extract"},
                    .needsInput = true},
                   [] { return detail_extract_process(&detail_extract_handle); });
}

}  // namespace talov7::isp
