#include "isp/client/chains.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace talov7::isp {
namespace {

void link(std::initializer_list<TQISPPipline*> stages) {
  TQISPPipline* previous = nullptr;
  for (TQISPPipline* stage : stages) {
    stage->setPreviousObject(previous);
    if (previous != nullptr) previous->setNextObject(stage);
    previous = stage;
  }
}

/// Spreads the image over the whole 14-bit range; a flat one becomes black.
void stretch(std::span<const Y14> input, Y14* output) {
  const auto [darkest, brightest] = std::minmax_element(input.begin(), input.end());
  const int low = *darkest;
  const int range = std::max(*brightest - low, 1);
  std::transform(input.begin(), input.end(), output,
                 [=](int sample) { return static_cast<Y14>((sample - low) * kY14Max / range); });
}

}  // namespace

Chains::Chains(StageContext& stageContext, Buffer<std::uint16_t> map)
    : context(stageContext), temperatures(std::move(map)) {
  context.failed = nullptr;
  const TQISPClientConfiger& configer = context.configer;
  ooc.setWidth(configer.frameWidth);
  ooc.setHeight(configer.frameHeight);
  hotReverse1.setPixelNum(configer.frameWidth * configer.frameHeight);
  hotReverse3.setAfterSnr(true);
  gamma.setPreviousExcuteType(TQISPPipline::kBypass);
  cropAfterZoom.setAfterZoom(true);

  zoom.setSolvedTempBuffer(temperatures.data());
  cropAfterZoom.setSolvedTempBuffer(temperatures.data());

  link({&ooc, &hotReverse1, &crop, &kbc, &blurredScreen, &dpc, &rmvc, &hbc, &vbc, &tnr, &snr, &hotReverse3,
        &ktbt, &env, &nuc});
  link({&detailExtract, &agc, &dde, &bc, &gamma, &zoom, &cropAfterZoom, &pseudo});
}

void Chains::run(bool snrOpened, bool closeAfterSNRISP) {
  const std::size_t samples = imageSamples();
  if (isZoomed(context.zoomRate)) {
    // A zoomed map is made in `temperatures`, where the zoom also finds the last map when this frame makes
    // none.
    if (!mapInTemperatures_) copySamples(map_.samples().data(), temperatures.data(), samples);
    mapInTemperatures_ = true;
    nuc.setOutputTempBuffer(temperatures.data());
    runChains(snrOpened, closeAfterSNRISP);
    return;
  }
  // The NUC stage copies the map into the new buffer only when it succeeds, and only then has an output.
  bool made = false;
  Data map = Data::makeSamples(samples, [&](std::span<std::uint16_t> next) {
    nuc.setOutputTempBuffer(next.data());
    nuc.setOutputBuffer(nullptr);
    runChains(snrOpened, closeAfterSNRISP);
    made = !next.empty() && nuc.outputBuffer() != nullptr;
  });
  nuc.setOutputTempBuffer(nullptr);
  if (!made) return;
  map_ = std::move(map);
  mapInTemperatures_ = false;
}

Data Chains::map() const {
  return mapInTemperatures_ ? Data::copyOf(imageAt(temperatures.data())) : map_;
}

void Chains::runChains(bool snrOpened, bool closeAfterSNRISP) {
  const StageTimer timer("all");
  snr.setPreviousExcuteType(snrOpened ? TQISPPipline::kRun : TQISPPipline::kBypass);
  // A failure before the K/B stage finds the last picture in `image_frame2`; the first image goes to
  // `image_frame1` before any stage can fail.
  context.failed = nullptr;
  if (context.copies.second != nullptr && context.copies.second != image_frame2 && image_frame2 != nullptr) {
    copySamples(context.copies.second, image_frame2, imageSamples());
  }
  context.copies.first = image_frame1;
  context.copies.second = image_frame2;
  const std::uint64_t parkedBefore = context.handOver.parkedFrames();
  // A calibration whose stage lies behind the break would wait for ever.
  if (ooc.run() == TQISPPipline::kModuleFailed && context.handOver.parkedFrames() == parkedBefore) {
    context.handOver.abortSession();
  }

  pictureMade_ = false;
  Y14* denoised = snrOpened ? snr.outputBuffer() : tnr.outputBuffer();
  if (denoised == nullptr) return;
  // Without this frame's temporal filter, the image chain takes what the failed stage left where that
  // filter's result would lie.
  if (!snrOpened && context.failed != nullptr && !ranAfter(tnr, *context.failed)) denoised = image_frame1;

  if (closeAfterSNRISP) {
    stretch(imageAt(denoised), image_frame2);
    context.copies.second = image_frame2;
    hotReverse3.setInputBuffer(image_frame2);
    hotReverse3.setNextObject(&pseudo);
    pictureMade_ = hotReverse3.run() != TQISPPipline::kModuleFailed;
    hotReverse3.setNextObject(&ktbt);
  } else {
    detailExtract.setInputBuffer(denoised);
    pictureMade_ = detailExtract.run() != TQISPPipline::kModuleFailed;
  }
}

bool Chains::ranAfter(const TQISPPipline& stage, const TQISPPipline& failed) {
  for (const TQISPPipline* later = stage.nextObject(); later != nullptr; later = later->nextObject()) {
    if (later == &failed) return true;
  }
  return false;
}

const Y14* Chains::picture() const {
  const Y14* const made = pseudo.outputBuffer();
  // A frame that made no picture is answered from `image_frame2`, where a failed stage put the images back.
  return made == nullptr || pictureMade_ ? made : image_frame2;
}

}  // namespace talov7::isp
