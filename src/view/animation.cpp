// A layer always holds its final pose. An animation only remembers where the layer came from, and what is
// shown is worked out from the clock when it is drawn, so nothing runs for a layer that nobody looks at.

#include <cmath>
#include <numbers>
#include <utility>

#include "talov7/platform/main_loop.hpp"
#include "talov7/view/layer.hpp"
#include "talov7/view/screen.hpp"

namespace talov7::ui {
namespace {

struct Timing {
  Clock::TimePoint start;
  Duration duration;
};

/// Of the innermost `animate` that is running its changes.
const Timing* currentTiming = nullptr;

/// Starts fast, so that an animation restarted by every step of a drag still keeps up with the finger.
double easeOut(double progress) {
  const double rest = 1 - progress;
  return 1 - rest * rest * rest;
}

}  // namespace

void animate(Duration duration, const Task& changes, Task completion) {
  const Timing timing{Clock::now(), duration};
  struct Restore {
    const Timing* outer;
    ~Restore() { currentTiming = outer; }
  } const restore{std::exchange(currentTiming, duration > Duration::zero() ? &timing : nullptr)};
  if (changes) changes();
  if (completion) MainLoop::schedule(duration, std::move(completion));
}

void Layer::setPose(const Pose& pose) {
  if (pose == pose_) return;
  if (currentTiming != nullptr) {
    animation_ = Animation{poseAt(currentTiming->start), currentTiming->start, currentTiming->duration};
  } else if (animation_) {
    // What is set outside an animation jumps; the rest glides on.
    if (pose.box != pose_.box) animation_->from.box = pose.box;
    if (pose.transform != pose_.transform) animation_->from.transform = pose.transform;
    if (pose.alpha != pose_.alpha) animation_->from.alpha = pose.alpha;
  }
  pose_ = pose;
  setNeedsDisplay();
}

Layer::Pose Layer::poseAt(Clock::TimePoint time) const {
  if (!animation_ || time >= animation_->start + animation_->duration) return pose_;
  const double progress =
      std::max(0.0, toSeconds(time - animation_->start) / toSeconds(animation_->duration));
  const auto mix = [share = easeOut(progress)](double a, double b) { return a + (b - a) * share; };
  const Pose& from = animation_->from;
  const Pose& to = pose_;
  const double shortestTurn = std::remainder(to.transform.angle - from.transform.angle, 2 * std::numbers::pi);
  return {{mix(from.box.x, to.box.x), mix(from.box.y, to.box.y), mix(from.box.width, to.box.width),
           mix(from.box.height, to.box.height)},
          {from.transform.angle + mix(0, shortestTurn), mix(from.transform.scale, to.transform.scale)},
          mix(from.alpha, to.alpha)};
}

Layer::Pose Layer::shownPose() const {
  Pose pose = animation_ ? poseAt(Clock::now()) : pose_;
  pose.box.x += tiltShift_.x * screen::tilt().x;
  pose.box.y += tiltShift_.y * screen::tilt().y;
  return pose;
}

bool Layer::isAnimating() const {
  return animation_ && Clock::now() < animation_->start + animation_->duration;
}

void Layer::removeAllAnimations() {
  if (std::exchange(animation_, std::nullopt)) setNeedsDisplay();
}

}  // namespace talov7::ui
