#pragma once

#include "isp/core/memory.hpp"
#include "isp/modules/stripes.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Removes the stripes along one axis. The kernels correct calibration frames only, with the offsets of that
/// very frame, and look at every pixel whatever `interlace_num` says.
class StripeStage : public TQISPPipline {
 public:
  /// Whether the kernels run, as they do at first. The module runs instead only if it has been set up.
  bool isUseGPU() const { return useKernels_; }
  void setUseGPU(bool use) { useKernels_ = use; }

 protected:
  StripeStage(StageContext& context, Axis axis);

 private:
  struct Kind;

  static const Kind& kindOf(Axis axis);

  Outcome work() override;
  Outcome correctWithKernels();

  const Kind& kind_;
  bool useKernels_ = true;
  stripe_params_t params_;
  std::uint8_t frameCount_ = 0;
  ImageSize size_ = common_handle.size();
  StripeScratch scratch_{size_};
  Buffer<std::int16_t> offsets_;
};

}  // namespace talov7::isp
