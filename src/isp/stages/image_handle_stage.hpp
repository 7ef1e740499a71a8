#pragma once

#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Turns or mirrors the image in `image_frame1`. Its type adds to the module's state on every frame, so a
/// turning type turns each frame further than the last.
class TQISPImageHandlePipline final : public TQISPPipline {
 public:
  explicit TQISPImageHandlePipline(StageContext& context);

  /// `none`, like any unknown type, clears the state.
  TQISPTransformType imageHandleType() const { return imageHandleType_; }
  void setImageHandleType(TQISPTransformType type) { imageHandleType_ = type; }

 private:
  Outcome work() override;

  TQISPTransformType imageHandleType_ = TQISPTransformType::none;
};

}  // namespace talov7::isp
