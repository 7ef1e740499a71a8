#include "isp/stages/hot_reverse_stage.hpp"

#include <algorithm>

namespace talov7::isp {

TQISPPipline::Outcome TQISPHotReversePipline::work() {
  Y14* const source = afterSnr_ ? inputBuffer() : raw_frame;
  Y14* const inverted = afterSnr_ ? temp_frame1 : raw_frame;
  if (source == nullptr || inverted == nullptr) return Outcome::failed;
  {
    const StageTimer timer("hot reverse");
    copySamples(source, inverted, imageSamples());
    hotmode_reverse(inverted, afterSnr_ ? imageSamples() : std::max(pixelNum_, 0));
  }
  copySamples(source, image_frame1, imageSamples());
  return produced(inverted);
}

}  // namespace talov7::isp
