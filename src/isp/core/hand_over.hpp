#pragma once

#include <cstdint>

#include "talov7/isp/core/records.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/queue.hpp"

namespace talov7::isp {

/// Where a calibration meets the frames. The calibration raises its flag; the stage that hosts the flag parks
/// each frame; the calibration takes one step on it and lets it go on.
///
/// While a frame is parked the ISP queue stands still, so no buffer or table changes under the step. Neither
/// side holds the `StateLock` while it waits.
class CalibrationHandOver {
 public:
  /// The stage's side: when the flag is up, prints `line`, if any, and parks until the step is done.
  void offer(const CalibrationFlag& flag, const char* line = nullptr) {
    if (flag != 0) park(flag, line);
  }

  /// How many frames have been parked so far. The caller holds the `StateLock`.
  std::uint64_t parkedFrames() const { return parkedFrames_; }

  /// When the frame that the stages work on reached the ISP. A session takes only frames that came after it
  /// began: one already on its way then may or may not reach its stage before the flag goes up, as the
  /// threads happen to run, and a calibration must not take other frames from one run to the next. Of the
  /// frames that came at the very moment it began, it leaves out only the first, so that time standing still
  /// (driven time, while a host hands frames over without ever waiting) cannot keep every frame out. A frame
  /// whose arrival is not told counts as new. The caller holds the `StateLock`.
  void setFrameArrival(Clock::TimePoint arrival) { frameArrival_ = arrival; }

  /// Drawn when a calibration is requested, so that an abort also reaches those that have not started.
  using Ticket = std::uint64_t;
  Ticket ticket() const;
  bool isValid(Ticket drawn) const;

  /// Ends the wait of the session in progress, if there is one.
  void abortSession();

  /// The same, and voids every ticket drawn so far.
  void abortAll();

  /// The calibration's side: its flag is up for as long as it lives. One at a time.
  class Session {
   public:
    Session(CalibrationHandOver& handOver, CalibrationFlag& flag);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Lowers the flag and lets the last frame go on.
    ~Session();

    /// Lets the frame in hand go on and waits for the next. False after an abort, when the ISP may be gone,
    /// and after ten seconds without a frame.
    [[nodiscard]] bool nextFrame();

   private:
    void releaseFrame();

    CalibrationHandOver& handOver_;
    CalibrationFlag& flag_;
    bool holdsFrame_ = false;
  };

 private:
  enum class Phase { idle, taking, aborted };

  void park(const CalibrationFlag& flag, const char* line);

  /// Whether the session leaves the current frame out, as one that came before it began.
  bool cameBeforeSession();

  Semaphore image_sem_gcd;        ///< A frame is parked, or the session was aborted.
  Semaphore calibration_sem_gcd;  ///< The parked frame may go on.

  // Guarded by the `StateLock`.
  Phase phase_ = Phase::idle;
  bool parked_ = false;
  std::uint64_t parkedFrames_ = 0;
  Ticket ticket_ = 0;
  Clock::TimePoint frameArrival_ = Clock::TimePoint::max();
  Clock::TimePoint sessionStart_ = Clock::TimePoint::min();
  bool leftOutOneAtStart_ = false;
};

}  // namespace talov7::isp
