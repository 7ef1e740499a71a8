#pragma once

#include <optional>

#include "isp/core/memory.hpp"
#include "isp/kernels/temporal_noise.hpp"
#include "isp/stages/stage.hpp"

namespace talov7::isp {

/// Smooths the noise from frame to frame. The band step is the module's and follows its parameters; the pixel
/// step runs in the kernels, with the settings that the stage read at set-up.
class TQISPTNRPipline final : public TQISPPipline {
 public:
  explicit TQISPTNRPipline(StageContext& context);

  /// Whether the kernels run, as they do at first, or the module. Each keeps a history of its own.
  bool isUseGPU() const { return useKernels_; }
  void setUseGPU(bool use) { useKernels_ = use; }

 private:
  struct Means {
    Buffer<Y14> small;
    Buffer<Y14> big;

    explicit Means(ImageSize size) : small(size.count()), big(size.count()) {}
    explicit operator bool() const { return small && big; }

    template <typename Sample = Y14>
    MeanFrames<Sample> frames() const {
      return {small.span(), big.span()};
    }
  };

  Outcome work() override;
  Outcome filterWithModule();
  Outcome startHistory();
  Outcome filterWithKernel();
  void dumpMeans(const Y14* lastSmall, const Y14* lastBig, const Y14* currentSmall,
                 const Y14* currentBig) const;

  bool useKernels_ = true;
  bool solvedFirstFrame_ = false;
  ImageSize size_ = common_handle.size();
  std::uint8_t smallWeights_[kMaxKernelWeights] = {};
  std::uint8_t bigWeights_[kMaxKernelWeights] = {};
  Temporal_pixel_correction pixelCorrection_ = {smallWeights_, bigWeights_};

  /// Nothing when the set-up failed.
  std::optional<TemporalWindows> windows_;

  /// The result of the last frame, and the room for the next.
  Buffer<Y14> lastFrame_{size_.count()};
  Buffer<Y14> frame_{size_.count()};
  Means lastMeans_{size_};
  Means means_{size_};
};

}  // namespace talov7::isp
