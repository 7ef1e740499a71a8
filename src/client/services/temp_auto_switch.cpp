/*
 * Decides from a run of frames when a scene has become too hot or too cold for the present gain.
 * While off, it counts consecutive frames in which enough pixels lie beyond the limit, and
 * switches on when there are enough of them. While on, it ignores the temperatures and only counts
 * frames until it switches off again. One counter serves both phases, so each change resets it.
 */
#include "talov7/client/temp_auto_switch.hpp"

#include <algorithm>

#include "client/temperature_sample.hpp"
#include "platform/vectorised.hpp"
#include "talov7/camera/camera.hpp"

namespace talov7 {
namespace {

TALOV7_VECTORISED std::int32_t countBeyond(std::span<const std::uint16_t> temperatures, float limit,
                                           bool above) {
  std::int32_t count = 0;
  for (const std::uint16_t sample : temperatures) {
    const float celsius = celsiusOfSample(sample);
    // Adds the comparison result instead of branching, which suits vector code.
    count += above ? celsius > limit : celsius < limit;
  }
  return count;
}

}  // namespace

void KWTempAutoSwitch::updateTempInfo(std::span<const std::uint16_t> temperatures, std::int32_t pixelNum) {
  if (switchOn_) {
    // The comparison includes the limit, so with a limit of 3 the fifth frame switches it off.
    if (checkFrameCount_ <= maxCloseCount_) {
      ++checkFrameCount_;
    } else {
      setSwitchOn(false);
    }
    return;
  }

  // A negative count gives no pixels, and one beyond the buffer is cut to its size.
  const auto pixels = temperatures.first(std::clamp<std::int64_t>(pixelNum, 0, std::ssize(temperatures)));
  // High gain counts pixels above the limit, low gain those below it.
  const std::int32_t count =
      vectorised<countBeyond>(pixels, static_cast<float>(maxTemp_), TQISPCamera::gainStatus());
  if (!pixels.empty() && static_cast<float>(count) / static_cast<float>(pixels.size()) > maxPixelPercent_) {
    ++checkFrameCount_;
  } else {
    // One frame that does not qualify starts the count again.
    checkFrameCount_ = 0;
  }
  if (checkFrameCount_ >= maxOpenCount_) setSwitchOn(true);
}

void KWTempAutoSwitch::setSwitchOn(bool on) {
  // The state is settled before the listener is called, so the listener may read it.
  switchOn_ = on;
  checkFrameCount_ = 0;
  if (const auto listener = delegate()) listener->tempAutoSwitchChanged(on, *this);
}

// Unlike setSwitchOn, tells no listener.
void KWTempAutoSwitch::reset() {
  checkFrameCount_ = 0;
  switchOn_ = false;
}

std::shared_ptr<KWTempAutoSwitchDelegate> KWTempAutoSwitch::delegate() const {
  std::lock_guard lock(delegateMutex_);
  return delegate_.lock();
}

void KWTempAutoSwitch::setDelegate(std::weak_ptr<KWTempAutoSwitchDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

std::int32_t KWTempAutoSwitch::FPS() const {
  const std::int32_t fps = fps_;
  return fps != 0 ? fps : kDefaultFPS;
}

}  // namespace talov7
