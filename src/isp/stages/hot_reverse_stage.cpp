#include "isp/stages/hot_reverse_stage.hpp"

#include <algorithm>

#include "platform/vectorised.hpp"

namespace talov7::isp {
namespace {

/// The inverted copy in one pass, as `hotmode_reverse` would invert a plain copy.
TALOV7_VECTORISED void invertInto(const Y14* source, std::size_t count, Y14* __restrict inverted) {
  for (std::size_t i = 0; i < count; ++i) inverted[i] = static_cast<Y14>(kY14Max - source[i]);
}

}  // namespace

TQISPPipline::Outcome TQISPHotReversePipline::work() {
  Y14* const source = afterSnr_ ? inputBuffer() : raw_frame;
  Y14* const inverted = afterSnr_ ? temp_frame1 : raw_frame;
  if (source == nullptr || inverted == nullptr) return Outcome::failed;
  {
    const StageTimer timer("hot reverse");
    if (!afterSnr_) {
      hotmode_reverse(inverted, std::max(pixelNum_, 0));
    } else if (source == inverted) {
      hotmode_reverse(inverted, imageSamples());
    } else {
      vectorised<invertInto>(source, imageSamples(), inverted);
    }
  }
  // The next stages look at the buffer handed on, so nothing is copied to the image buffers.
  keepFor(image_frame1, source);
  return produced(inverted);
}

}  // namespace talov7::isp
