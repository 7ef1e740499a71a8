/*
 * Filters each frame against the result of the one before, with the module or with the kernels. On
 * the kernel path the first frame only starts the history. Later frames go through the module's
 * band step into `image_frame2`, then through the pixel step into `frame_`. Frames and means are
 * then swapped, so that the result becomes the history without a copy.
 */
#include "isp/stages/tnr_stage.hpp"

#include <utility>

#include "isp/modules/tnr.hpp"

namespace talov7::isp {

TQISPTNRPipline::TQISPTNRPipline(StageContext& context) : TQISPPipline(context, "TQISPTNRPipline") {
  const Config config = Config::load();
  if (!config) return;
  // Filled by the reader but not used: the band step takes its settings from `tnr_priv_handle`.
  Temporal_horizontal_band_correction unusedBand;
  readTemporalSettings(config, unusedBand, pixelCorrection_, kMaxKernelWeights);
  if (init_tnr_handle(image_frame1, image_frame2) != kOk) return;

  TemporalWindows windows = {.small = {size_, pixelCorrection_.small_matrix_size, smallWeights_},
                             .big = {size_, pixelCorrection_.big_matrix_size, bigWeights_}};
  // `windows_` is filled only if the windows and all the buffers are there, so in `work` this one
  // test stands for them all.
  if (windows.small && windows.big && lastFrame_ && frame_ && lastMeans_ && means_)
    windows_ = std::move(windows);
}

TQISPPipline::Outcome TQISPTNRPipline::work() {
  if (!useKernels_) return filterWithModule();
  // These checks come before `solvedFirstFrame_` is set, so a frame rejected here does not use up
  // the turn of the first frame.
  if (!windows_ || !isSetUp(tnr_handle) || !hasFrameOf(size_)) return Outcome::failed;
  return std::exchange(solvedFirstFrame_, true) ? filterWithKernel() : startHistory();
}

TQISPPipline::Outcome TQISPTNRPipline::filterWithModule() {
  const Outcome outcome = runModule(
      tnr_handle,
      {.label = "tnr", .handleName = "tnr_handle", .dump = {TQISPFetchTNR, "tnr"}, .needsInput = true},
      [] { return tnr_process(&tnr_handle); });
  dumpMeans(last_frame_filtered_data_of_small_matrix, last_frame_filtered_data_of_big_matrix,
            current_frame_filtered_data_of_small_matrix, current_frame_filtered_data_of_big_matrix);
  return outcome;
}

TQISPPipline::Outcome TQISPTNRPipline::startHistory() {
  {
    const StageTimer timer("tnr GPU");
    tnr_use_matrix_filter_first_frame(imageAt(inputBuffer()), lastMeans_.frames(), size_, *windows_);
  }
  // The first frame goes on unfiltered. The history gets its own copy because the input buffer
  // belongs to the chain and may be written again.
  copySamples(inputBuffer(), lastFrame_.data(), size_.count());
  return produced(inputBuffer());
}

TQISPPipline::Outcome TQISPTNRPipline::filterWithKernel() {
  // The module's settings on the stage's frames: that spares copying both into the module.
  tnr_priv_handle_t block = tnr_priv_handle;
  block.current_frame = inputBuffer();
  block.last_frame = lastFrame_.data();
  // A failure here returns before the swaps, so the next frame still meets the old history.
  if (correct_temporal_horizontal_band_process(&block, size_, image_frame2) != kOk) return Outcome::failed;
  {
    const StageTimer timer("tnr GPU");
    tnr_filter_frame_data(imageAt(image_frame2), lastFrame_.span(), lastMeans_.frames<const Y14>(),
                          means_.frames(), frame_.span(), size_, *windows_, pixelCorrection_);
  }
  // Dumped before the swaps, while `lastMeans_` still names the means of the previous frame.
  dump({TQISPFetchTNR, "tnr"}, image_frame2, frame_.data());
  dumpMeans(lastMeans_.small.data(), lastMeans_.big.data(), means_.small.data(), means_.big.data());
  // No later stage writes to the result, so it serves as the next frame's history as it is.
  std::swap(lastFrame_, frame_);
  // The means must change places together with their frames, because the next frame is filtered
  // against both.
  std::swap(lastMeans_, means_);
  // After the swap `lastFrame_` is the result just made, not the previous one.
  keepFor(image_frame1, lastFrame_.data());
  return produced(lastFrame_.data());
}

void TQISPTNRPipline::dumpMeans(const Y14* lastSmall, const Y14* lastBig, const Y14* currentSmall,
                                const Y14* currentBig) const {
  dump(TQISPFetchTNR, "last_frame_filtered_data_of_big_matrix", lastBig);
  dump(TQISPFetchTNR, "last_frame_filtered_data_of_small_matrix", lastSmall);
  dump(TQISPFetchTNR, "current_frame_filtered_data_of_big_matrix", currentBig);
  dump(TQISPFetchTNR, "current_frame_filtered_data_of_small_matrix", currentSmall);
}

}  // namespace talov7::isp
