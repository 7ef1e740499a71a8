/*
 * Magnifies the image through the zoom module, then the temperature map with the same settings if
 * one is set. At a rate that does not count as zoomed, the input is passed on and the map stays
 * untouched. A failure of either zoom ends the chain.
 */
#include "isp/stages/zoom_stage.hpp"

#include "talov7/isp/modules/zoom.hpp"

namespace talov7::isp {

TQISPZoomPipline::TQISPZoomPipline(StageContext& context)
    : TQISPPipline(context, "TQISPZoomPipline"), unzoomedMap_(imageSamples()) {
  init_zoom_handle(image_frame1, common_handle.zoom_output_data);
  registerModule(Slot::zoom, zoom_handle);
  zoom_priv_handle.org_frame_height = common_handle.height;
  zoom_priv_handle.org_frame_width = common_handle.width;
}

TQISPPipline::Outcome TQISPZoomPipline::work() {
  const float rate = context().zoomRate;
  if (!isZoomed(rate)) return Outcome::passed;

  // The chain carries 16-bit samples, whatever format the configuration file names.
  zoom_priv_handle = {.x_magnification_power = rate,
                      .y_magnification_power = rate,
                      .src_format = SRC_FMT_Y14,
                      .org_frame_height = common_handle.height,
                      .org_frame_width = common_handle.width};
  const Outcome outcome =
      runModule(zoom_handle, {.label = "zoom", .handleName = "zoom_handle", .resultInInput = false},
                [] { return zoom_process(&zoom_handle, 0); });
  if (outcome == Outcome::failed || solvedTempBuffer_ == nullptr) return outcome;
  return zoomMap() ? outcome : Outcome::failed;
}

bool TQISPZoomPipline::zoomMap() {
  // The buffer has the size of the image at construction. With any other size now, the copy or the
  // zoom would run past the samples that are there.
  if (unzoomedMap_.size() != imageSamples()) return false;
  // The zoom writes its result over the map, so it has to read from a copy.
  copySamples(solvedTempBuffer_, unzoomedMap_.data(), unzoomedMap_.size());
  // Redirecting a copy of the handle leaves the buffers of `zoom_handle` as they were set up.
  isp_module_handle_t map = zoom_handle;
  map.input_data = unzoomedMap_.data();
  map.output_data = solvedTempBuffer_;
  return zoom_process(&map, 0) == kOk;
}

}  // namespace talov7::isp
