#include "isp/core/hand_over.hpp"

#include <utility>

#include "isp/core/state_lock.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {
namespace {

/// A stream can be on and still send nothing, as when its sensor has lost power. No one would end the wait
/// then.
constexpr Duration kFrameTimeout = std::chrono::seconds(10);

}  // namespace

void CalibrationHandOver::park(const CalibrationFlag& flag, const char* line) {
  const StateLock lock;
  // Only a session will ever let the frame go on.
  if (flag == 0 || phase_ != Phase::taking || cameBeforeSession()) return;
  parked_ = true;
  ++parkedFrames_;
  image_sem_gcd.signal();
  if (line != nullptr) console::log("%s", line);
  const StateUnlock unlock;
  calibration_sem_gcd.wait();
}

bool CalibrationHandOver::cameBeforeSession() {
  if (frameArrival_ != sessionStart_) return frameArrival_ < sessionStart_;
  return !std::exchange(leftOutOneAtStart_, true);
}

CalibrationHandOver::Ticket CalibrationHandOver::ticket() const {
  const StateLock lock;
  return ticket_;
}

bool CalibrationHandOver::isValid(Ticket drawn) const {
  return drawn == ticket();
}

void CalibrationHandOver::abortSession() {
  const StateLock lock;
  if (phase_ != Phase::taking) return;
  phase_ = Phase::aborted;
  image_sem_gcd.signal();
}

void CalibrationHandOver::abortAll() {
  const StateLock lock;
  ++ticket_;
  abortSession();
}

CalibrationHandOver::Session::Session(CalibrationHandOver& handOver, CalibrationFlag& flag)
    : handOver_(handOver), flag_(flag) {
  const StateLock lock;
  handOver_.phase_ = Phase::taking;
  handOver_.sessionStart_ = Clock::now();
  handOver_.leftOutOneAtStart_ = false;
  flag_ = 1;
}

CalibrationHandOver::Session::~Session() {
  const StateLock lock;
  flag_ = 0;
  handOver_.phase_ = Phase::idle;
  releaseFrame();
}

bool CalibrationHandOver::Session::nextFrame() {
  const StateLock lock;
  if (std::exchange(holdsFrame_, false)) releaseFrame();
  while (handOver_.phase_ == Phase::taking && !holdsFrame_) {
    bool signalled = false;
    {
      const StateUnlock unlock;
      signalled = handOver_.image_sem_gcd.waitFor(kFrameTimeout);
    }
    // The signal may be one that an aborted session left behind.
    holdsFrame_ = handOver_.parked_;
    if (!signalled && !holdsFrame_) handOver_.phase_ = Phase::aborted;
  }
  return handOver_.phase_ == Phase::taking;
}

void CalibrationHandOver::Session::releaseFrame() {
  if (std::exchange(handOver_.parked_, false)) handOver_.calibration_sem_gcd.signal();
}

}  // namespace talov7::isp
