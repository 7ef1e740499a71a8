#pragma once

namespace talov7::isp {

/// Holds the one lock on all records, handles, parameter blocks and tables of the ISP. It nests.
///
/// It is held for arithmetic only: a frame holds it while its chains run, but not while it waits for a
/// calibration or answers. So a setter or a query on any thread is held up by one frame's work at most.
class StateLock {
 public:
  StateLock();
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;
  ~StateLock();
};

/// Lets go of the calling thread's `StateLock`s, however many, for as long as it lives.
class StateUnlock {
 public:
  StateUnlock();
  StateUnlock(const StateUnlock&) = delete;
  StateUnlock& operator=(const StateUnlock&) = delete;
  ~StateUnlock();

 private:
  int depth_;
};

}  // namespace talov7::isp
