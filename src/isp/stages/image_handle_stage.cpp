/*
 * Translates the client's transform type into the module's and applies it from `image_frame1` to
 * `image_frame2`. The type is set again before each run, so a change takes effect with the next
 * frame.
 */
#include "isp/stages/image_handle_stage.hpp"

#include "talov7/isp/modules/transform.hpp"

namespace talov7::isp {
namespace {

transform_type_t transformFor(TQISPTransformType type) {
  switch (type) {
    case TQISPTransformType::rotateRight90:
      return ROTATE_RIGHT;
    case TQISPTransformType::rotate180:
      return ROTATE_180_DEGREE;
    case TQISPTransformType::rotateLeft90:
      return ROTATE_LEFT;
    case TQISPTransformType::mirror:
      return MIRROR;
    default:
      return TRANSFORM_IDLE;
  }
}

}  // namespace

TQISPImageHandlePipline::TQISPImageHandlePipline(StageContext& context)
    : TQISPPipline(context, "TQISPImageHandlePipline") {
  init_transform_handle(image_frame1, image_frame2);
  registerModule(Slot::transform, transform_handle);
}

TQISPPipline::Outcome TQISPImageHandlePipline::work() {
  // Narrowed to one byte because the parameter is passed by address.
  const auto type = static_cast<std::uint8_t>(transformFor(imageHandleType_));
  transform_set_param(&transform_handle, TRANSFORM_TYPE, &type);
  // The module is called directly here, so this line itself checks both its status and its handle
  // before the output buffer is handed on.
  if (transform_process(&transform_handle, 0) != kOk || !isSetUp(transform_handle)) return Outcome::failed;
  return produced(transform_handle.output_data);
}

}  // namespace talov7::isp
