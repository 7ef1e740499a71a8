#pragma once

#include "isp/kernels/spatial_noise.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Smooths the noise within one frame and keeps its edges.
class TQISPSNRPipline final : public TQISPPipline {
 public:
  explicit TQISPSNRPipline(StageContext& context);

  /// Whether the kernel runs, as it does at first. The module, which is another filter, runs instead only if
  /// it has been set up on the stage's input and `image_frame2`.
  bool isUseGPU() const { return useKernel_; }
  void setUseGPU(bool use) { useKernel_ = use; }

 private:
  Outcome work() override;

  bool useKernel_ = true;
  Snr3Params params_{};
  SpatialWeights weights_{};
  ImageSize size_ = common_handle.size();
  Snr3Scratch scratch_{size_};
};

}  // namespace talov7::isp
