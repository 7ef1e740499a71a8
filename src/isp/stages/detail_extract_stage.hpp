#pragma once

#include "isp/core/gaussian_blur.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Writes the image's detail layer to `detail_data`, and hands the image on unchanged.
class TQISPDetailExtractPipline final : public TQISPPipline {
 public:
  explicit TQISPDetailExtractPipline(StageContext& context);

  /// Whether the kernel runs, as it does at first. Choosing the module instead sets that up.
  bool isUseGPU() const { return useKernel_; }
  void setUseGPU(bool use);

 private:
  Outcome work() override;
  Outcome extractWithKernel();
  Outcome extractWithModule();

  bool useKernel_ = true;
  bool configured_ = false;
  GaussianBlur blur_;
};

}  // namespace talov7::isp
