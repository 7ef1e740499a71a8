// What the camera service builds on its shutter cycle: the plan, the gain switch and the automatic decision.

#include "talov7/client/camera_service.hpp"

#include <cmath>
#include <utility>

#include "client/callbacks.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;

// Time between the answer to a gain switch and the shutter cycle that follows it.
constexpr Duration kGainSettlingTime = 500ms;

/// The relative change of the focal-plane reading that brings a cycle forward.
constexpr double kReadingJump = 0.2;

}  // namespace

// Replaces whatever plan was running. Each delay counts from the step before it, so {3, 5, 7}
// opens the shutter after 3, 8 and 15 seconds. An empty list just cancels the pending step.
void KWCameraService::startShutterPlanWithDelayTimes(std::vector<double> delayTimes) {
  std::lock_guard lock(mutex_);
  delayTimes_ = std::move(delayTimes);
  scheduleNextStep();
}

void KWCameraService::stopShutterPlan() {
  startShutterPlanWithDelayTimes({});
}

// Queues the following step before it starts the cycle, so the delays do not include the cycle's
// own duration. The mutex is released first because the cycle methods of this service lock it
// themselves.
void KWCameraService::excuteShutterPlan() {
  {
    std::lock_guard lock(mutex_);
    if (!delayTimes_.empty()) scheduleNextStep();
  }
  TQClient::client().openShutter(nullptr);
}

/// With the mutex held.
void KWCameraService::scheduleNextStep() {
  // At most one step is pending at a time, so a replaced plan cannot go on beside the new one.
  if (pendingStep_) pendingStep_->cancel();
  if (delayTimes_.empty()) return;
  // Fractions of a second are dropped: 3.9 waits 3 seconds.
  const Duration delay = durationFromSeconds(std::trunc(delayTimes_.front()));
  delayTimes_.erase(delayTimes_.begin());
  pendingStep_ = MainLoop::schedule(delay, [self = shared_from_this()] { self->excuteShutterPlan(); });
}

std::vector<double> KWCameraService::delayTimes() const {
  std::lock_guard lock(mutex_);
  return delayTimes_;
}

// Swaps the remaining delays without touching the timer. A pending step still fires at its old
// time and then goes on with the new list; if none is pending, nothing starts.
void KWCameraService::setDelayTimes(std::vector<double> delayTimes) {
  std::lock_guard lock(mutex_);
  delayTimes_ = std::move(delayTimes);
}

void KWCameraService::switchISPGain(bool high, Answer completion, TQClient::Progress progress) {
  switchGain(high, /*onlyWhileStreaming=*/false, std::move(completion), std::move(progress));
}

void KWCameraService::switchGain(bool high, bool onlyWhileStreaming, Answer completion,
                                 TQClient::Progress progress) {
  gainSwitching_ = true;
  resetShutterTime();
  stopShutterPlan();

  // Runs after a failed or skipped switch as well, so that gainSwitching_ is cleared and the
  // completion is answered on each of these paths.
  const auto afterSwitch = [self = shared_from_this(), completion = std::move(completion)](bool switched,
                                                                                           const auto&) {
    const Answer finish = [=](bool cycleDone) {
      self->unfreezeUnlessCycling();
      callIfGiven(completion, switched && cycleDone);
      // The plan was stopped at the start of the switch, so it is begun afresh, but only if there
      // is a stream to correct.
      if (TQClient::isStreaming()) self->startShutterPlanWithDelayTimes({3, 5, 7});
      self->gainSwitching_ = false;
    };
    Queue::main().after(kGainSettlingTime, [=] {
      self->resetShutterTime();
      self->runCycleAndAnswer([=](bool cycleDone) { postToMain(finish, cycleDone); });
    });
  };
  TQClient::client().cameraQueue().async([=, progress = std::move(progress)] {
    // Streaming is checked on the camera queue, just before the switch, because it may have ended
    // since the call.
    if (onlyWhileStreaming && !TQClient::isStreaming()) return afterSwitch(false, std::nullopt);
    TQClient::client().runGainSwitch(high, afterSwitch, progress);
  });
}

void KWCameraService::autoShutterCheckByFrameRefresh(const Task& refresh, Task end, std::int32_t vTemp) {
  if (freezed_) return;
  const double now = Clock::secondsSince1970();
  // A timestamp below 1 marks a reset, so the first frame after it starts the waiting time instead
  // of appearing decades late.
  if (previousOpenedShutterTimestamp_ < 1) previousOpenedShutterTimestamp_ = now;
  const std::int32_t previous = vTemp_.exchange(vTemp);
  // Once the change exceeds the threshold it is kept until a cycle uses it or a reset clears it,
  // so a jump during the minimum wait is not lost. The change is relative to the new reading: from
  // 5000 to 6500 gives 1500 / 6500, about 0.23, which counts as a jump.
  if (vTempChangeRadio_ <= kReadingJump) {
    // A reading of 0 is no reading.
    const bool comparable = previous != 0 && vTemp != 0;
    vTempChangeRadio_ = comparable ? static_cast<float>(std::abs((double(vTemp) - previous) / vTemp)) : 0;
  }

  // Placed after the bookkeeping above, so readings are still followed while the picture is
  // frozen.
  if (TQClient::client().frozenImage()) return;
  const double elapsed = now - previousOpenedShutterTimestamp_;
  const bool jumped = elapsed > minOpenedShutterDuration_ && vTempChangeRadio_ > kReadingJump;
  if (!jumped && !(elapsed > openedShutterDuration_)) return;
  if (jumped) {
    vTempChangeRadio_ = 0;
    vTemp_ = 0;
  }
  callIfGiven(refresh);
  TQClient::client().openShutter([end = std::move(end)](bool) { callIfGiven(end); });
}

void KWCameraService::resetShutterTime() {
  previousOpenedShutterTimestamp_ = 0;
  vTemp_ = 0;
  vTempChangeRadio_ = 0;
}

void KWCameraService::setFreezed(bool freezed) {
  freezed_ = freezed;
  if (!freezed) resetShutterTime();
}

}  // namespace talov7
