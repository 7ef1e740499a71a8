// The camera service's shutter cycle.

#include <utility>

#include "client/callbacks.hpp"
#include "talov7/client/camera_service.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/client/temp_resolve_service.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;

/// How long the picture of the shutter takes to leave the sensor and the temporal filter.
constexpr Duration kAfterimageTime = 600ms;
// How long the blurred-screen check stays off after a cycle that had switched it off.
constexpr Duration kBlurCheckPause = 2s;

bool burnProtectionHoldsShutter() {
  return KWServiceManager::service<KWTempResolveService>()->isFireProjecting();
}

// Burn protection blocks opening only; closing is allowed at any time. The result is read straight
// after the call, which relies on the callback having run by then.
bool moveShutter(bool open) {
  if (open && burnProtectionHoldsShutter()) return false;
  bool moved = false;
  TQClient::client().takeShutterOpened(open, [&](bool success, const auto&) { moved = success; });
  return moved;
}

}  // namespace

void KWCameraService::openShutter(Task completion, Answer comflict) {
  runCycle([completion = std::move(completion)](bool) { callIfGiven(completion); }, std::move(comflict));
}

// Gives one answer on each path: false without a stream, false if the cycle is refused, otherwise
// the result of the cycle.
void KWCameraService::runCycleAndAnswer(Answer answer) {
  if (!TQClient::isStreaming()) return postToMain(std::move(answer), false);
  runCycle(answer, [answer](bool refused) {
    if (refused) callIfGiven(answer, false);
  });
}

void KWCameraService::runCycle(Answer completion, Answer comflict) {
  TQClient& client = TQClient::client();
  Cycle cycle{.completion = std::move(completion)};
  // Asked before the mutex is taken, so no call into another service is made under the lock.
  bool refused = burnProtectionHoldsShutter();
  if (!refused) {
    std::lock_guard lock(mutex_);
    // Claims the cycle in one step: a second caller finds the flag already set and is refused. The
    // number and the frozen picture change under the same lock, so release() can undo them
    // together.
    refused = std::exchange(shutterStarting_, true);
    if (!refused) {
      cycle.number = ++currentCycle_;
      client.setFrozenImage(true);
    }
  }
  // comflict hears of both outcomes, true for a refusal and false for a start.
  postToMain(std::move(comflict), refused);
  if (refused) return;

  resetShutterTime();
  // The waiting time for the next automatic cycle runs from the start of this one.
  previousOpenedShutterTimestamp_ = Clock::secondsSince1970();
  // Remembers whether the check was on, so that endCycle does not switch on a check that was off
  // before.
  cycle.restoresBlurCheck = startBlurrScreenCheck_.exchange(false);

  bool measuring = false;
  shutterQueue_.await([&] {
    // The order matters: a cycle cut short while it waited for the queue must not close the
    // shutter. If closing fails or the stream has ended, the shutter is opened again and nothing
    // is measured.
    measuring = isCurrent(cycle) && moveShutter(false) && TQClient::isStreaming();
    if (measuring) {
      measureOffsets(cycle);
    } else {
      reopenShutter(cycle);
    }
  });
  if (!measuring) endCycle(cycle, false);
}

void KWCameraService::measureOffsets(const Cycle& cycle) {
  TQISPClient::ispClient().bCalibration([self = shared_from_this(), cycle](bool measured) {
    // Reopening stands first in the condition so that it also happens after a failed measurement.
    const bool done = self->reopenShutter(cycle) && measured;
    const Task end = [=] { self->endCycle(cycle, done); };
    if (!measured) return Queue::main().async(end);
    // The picture stays frozen a little longer after a successful measurement, until the shutter's
    // own image has faded. A failed one ends at once.
    TQISPClient::ispClient().calQueue().after(kAfterimageTime, [end] { Queue::main().async(end); });
  });
}

bool KWCameraService::reopenShutter(const Cycle& cycle) {
  bool opened = false;
  shutterQueue_.sync([&] { opened = isCurrent(cycle) && moveShutter(true); });
  return opened;
}

void KWCameraService::endCycle(const Cycle& cycle, bool done) {
  // The completion runs before the release, so it still sees the cycle as running. A cycle that
  // was cut short reports false.
  callIfGiven(cycle.completion, done && isCurrent(cycle));
  release(cycle.number);
  if (cycle.restoresBlurCheck) {
    Queue::main().after(kBlurCheckPause,
                        [self = shared_from_this()] { self->setStartBlurrScreenCheck(true); });
  }
}

void KWCameraService::cutCycleShort() {
  shutterQueue_.await([&] {
    std::unique_lock lock(mutex_);
    const bool running = shutterStarting_;
    // Raising the number makes the running cycle stale. If cycle 7 is cut, the number becomes 8:
    // the late steps of 7 fail isCurrent, its release(7) does nothing, and release(8) below clears
    // the state.
    const std::uint64_t number = ++currentCycle_;
    // Unlocked by hand because release() takes the same mutex further down.
    lock.unlock();
    TQISPClient::ispClient().abortCalibrations();
    if (!running) return;
    moveShutter(true);
    release(number);
  });
}

bool KWCameraService::isCurrent(const Cycle& cycle) const {
  std::lock_guard lock(mutex_);
  return cycle.number == currentCycle_;
}

void KWCameraService::release(std::uint64_t cycleNumber) {
  TQClient& client = TQClient::client();
  std::lock_guard lock(mutex_);
  // A stale cycle must not unfreeze the picture or clear the flag of its successor.
  if (cycleNumber != currentCycle_) return;
  shutterStarting_ = false;
  client.setFrozenImage(false);
}

void KWCameraService::unfreezeUnlessCycling() {
  TQClient& client = TQClient::client();
  // Checks and unfreezes under one lock, so a cycle cannot start between the two and lose its
  // frozen picture.
  std::lock_guard lock(mutex_);
  if (!shutterStarting_) client.setFrozenImage(false);
}

bool KWCameraService::shutterStarting() const {
  std::lock_guard lock(mutex_);
  return shutterStarting_;
}

void KWCameraService::setShutterStarting(bool starting) {
  std::lock_guard lock(mutex_);
  shutterStarting_ = starting;
}

}  // namespace talov7
