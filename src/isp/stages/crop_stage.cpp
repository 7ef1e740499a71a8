#include "isp/stages/crop_stage.hpp"

#include "isp/core/report.hpp"
#include "talov7/isp/modules/crop.hpp"

namespace talov7::isp {
namespace {

/// Where the middle `length` rows or columns of a zoomed frame start.
int centredStart(float rate, std::uint16_t length) {
  return truncateTo<int>(static_cast<double>((rate - 1) * length) / 2);
}

}  // namespace

TQISPCropPipline::TQISPCropPipline(StageContext& context) : TQISPPipline(context, "TQISPCropPipline") {
  init_crop_handle(raw_frame, image_frame1);
  registerModule(Slot::crop, crop_handle);
}

TQISPPipline::Outcome TQISPCropPipline::work() {
  return afterZoom_ ? cropZoomedFrame() : cropSensorFrame();
}

TQISPPipline::Outcome TQISPCropPipline::cropSensorFrame() {
  const TQISPClientConfiger& configer = context().configer;
  const FrameSize sensor = {static_cast<std::uint16_t>(configer.frameHeight),
                            static_cast<std::uint16_t>(configer.frameWidth)};
  const Outcome outcome =
      crop(raw_frame, sensor, configer.cropRowStartX, configer.cropRowStartY, image_frame1);
  if (outcome == Outcome::failed) return outcome;
  // The image goes on in `image_frame1`, where the K and B calibrations look for it.
  dump(TQISPFetchRaw, "raw", image_frame1);
  return outcome;
}

TQISPPipline::Outcome TQISPCropPipline::cropZoomedFrame() {
  const float rate = context().zoomRate;
  if (!isZoomed(rate)) return Outcome::passed;
  if (imageSamples() > kCropOutputSamples) return Outcome::failed;

  const ImageSize image = common_handle.size();
  const FrameSize zoomed = {zoomedLength(image.height, rate), zoomedLength(image.width, rate)};
  const Outcome outcome = crop(inputBuffer(), zoomed, centredStart(rate, image.height),
                               centredStart(rate, image.width), crop_output_data);
  if (outcome != Outcome::failed && solvedTempBuffer_ != nullptr) {
    isp_module_handle_t map = crop_handle;
    map.input_data = map.output_data = solvedTempBuffer_;
    crop_process(&map, 0);
  }
  return outcome;
}

TQISPPipline::Outcome TQISPCropPipline::crop(Y14* source, FrameSize sourceSize, int startRow, int startColumn,
                                             Y14* destination) {
  if (source == nullptr || destination == nullptr) return Outcome::failed;
  // The module only reports an illegal window, but the chain must not go on with the previous frame's image.
  const ImageSize window = common_handle.size();
  if (startRow < 0 || startRow > sourceSize.rows - window.height || startColumn < 0 ||
      startColumn > sourceSize.columns - window.width) {
    fail({"crop frame size is wrong", "judge_parament_legality"});
    return Outcome::failed;
  }
  // Both instances share the module, so each sets all of it.
  crop_priv_handle = {.start_row = static_cast<std::uint16_t>(startRow),
                      .start_col = static_cast<std::uint16_t>(startColumn),
                      .crop_row_size = window.height,
                      .crop_col_size = window.width,
                      .src_format = SRC_FMT_Y14,
                      .source = sourceSize};
  crop_handle.input_data = source;
  crop_handle.output_data = destination;
  return runModule(crop_handle, {.label = "crop", .handleName = "crop_handle"},
                   [] { return crop_process(&crop_handle, 0); });
}

}  // namespace talov7::isp
