#pragma once

#include <chrono>
#include <mutex>

#pragma GCC visibility push(default)
namespace talov7 {

using Duration = std::chrono::nanoseconds;

/// The one source of time for every sleep, time-out and timer of the SDK. Any thread.
struct Clock {
  using TimePoint = std::chrono::steady_clock::time_point;

  /// Time that never runs backwards, for deadlines and intervals.
  static TimePoint now();

  /// The moment at which the delay will have passed; the last one there is for a delay that long.
  static TimePoint deadlineAfter(Duration delay);

  /// The date and time of day.
  static std::chrono::system_clock::time_point wallTime();
  static double secondsSince1970();

  /// Blocks the calling thread.
  static void sleep(Duration duration);

  /// Switches the process to driven time, for tests and simulations. Driven time stands still while
  /// the main thread or any queue has work, and jumps to the next deadline when all of them wait. So a
  /// minute of streaming takes only as long as its work, and no time-out depends on the machine's speed.
  ///
  /// Call it on the main thread before anything is scheduled. From then on the main thread and the
  /// queues must wait for each other only through this layer (`Condition` and what is built on it).
  static void drive();
};

/// A number of seconds as a duration. NaN and negative values give 0; huge values give a century.
Duration durationFromSeconds(double seconds);

inline double toSeconds(Duration duration) {
  return std::chrono::duration<double>(duration).count();
}

/// A condition variable on the platform clock. The state that `ready` reads is guarded by `lock`.
class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  /// Wakes every waiter. Call it with the waiters' mutex held.
  void notifyAll();

  template <typename Predicate>
  void wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
    waitUntil(lock, Clock::TimePoint::max(), ready);
  }

  /// False when the deadline came before `ready` held.
  template <typename Predicate>
  bool waitUntil(std::unique_lock<std::mutex>& lock, Clock::TimePoint deadline, Predicate ready) {
    while (!ready()) {
      if (!block(lock, deadline)) return ready();
    }
    return true;
  }

  template <typename Predicate>
  bool waitFor(std::unique_lock<std::mutex>& lock, Duration timeout, Predicate ready) {
    return waitUntil(lock, Clock::deadlineAfter(timeout), ready);
  }

 private:
  struct Entry;

  /// False when the deadline has passed.
  bool block(std::unique_lock<std::mutex>& lock, Clock::TimePoint deadline);

  Entry* waiters_ = nullptr;
};

}  // namespace talov7
#pragma GCC visibility pop
