#include "talov7/platform/clock.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

#include "platform/immortal.hpp"
#include "platform/threads.hpp"

namespace talov7 {
namespace {

using std::chrono::steady_clock;
using std::chrono::system_clock;

constexpr Clock::TimePoint kNever = Clock::TimePoint::max();

// Driven time. The counters are relaxed so that they order nothing between threads: ThreadSanitizer
// would take that for synchronisation and miss real races.
std::atomic<bool> driven = false;
std::atomic<Clock::TimePoint> drivenNow{};
std::atomic<Duration> drivenWallOffset{};

/// Threads of ours (and the main thread, in driven time) that are not blocked in a `Condition`.
std::atomic<int> busyThreads = 0;
thread_local bool threadIsCounted = false;

/// Not on the stack, where it would take turns at one address with the mutexes that callers wait under.
/// ThreadSanitizer knows a mutex by its address, and would see one that is locked in both orders.
constinit thread_local std::mutex sleeperMutex;

/// One blocked thread.
class Sleeper {
 public:
  explicit Sleeper(Clock::TimePoint deadline) : deadline_(deadline) {}

  Clock::TimePoint deadline() const { return deadline_; }

  /// The waker counts the sleeper as busy, so that time cannot jump before the sleeper has had its turn.
  void wake() {
    std::lock_guard lock(mutex_);
    if (woken_) return;
    woken_ = true;
    if (counted_) busyThreads.fetch_add(1, std::memory_order_relaxed);
    signal_.notify_one();
  }

  /// Blocks until woken, or until the real time reaches `limit`.
  void sleep(Clock::TimePoint limit) {
    std::unique_lock lock(mutex_);
    if (limit == kNever) {
      signal_.wait(lock, [this] { return woken_; });
    } else if (!signal_.wait_until(lock, limit, [this] { return woken_; })) {
      lock.unlock();
      wake();
    }
  }

 private:
  const Clock::TimePoint deadline_;
  const bool counted_ = threadIsCounted;
  std::mutex& mutex_ = sleeperMutex;
  std::condition_variable signal_;
  bool woken_ = false;
};

/// The sleepers that wait for a moment of driven time, earliest first.
class Timeline {
 public:
  void add(Sleeper& sleeper) {
    std::lock_guard lock(mutex_);
    const auto later = std::find_if(sleepers_.begin(), sleepers_.end(), [&](const Sleeper* other) {
      return other->deadline() > sleeper.deadline();
    });
    sleepers_.insert(later, &sleeper);
  }

  void remove(Sleeper& sleeper) {
    std::lock_guard lock(mutex_);
    std::erase(sleepers_, &sleeper);
  }

  /// While every thread waits, jumps to the next deadline and wakes its sleeper.
  void advance() {
    std::lock_guard lock(mutex_);
    while (busyThreads.load(std::memory_order_relaxed) == 0 && !sleepers_.empty()) {
      Sleeper* next = sleepers_.front();
      sleepers_.erase(sleepers_.begin());
      drivenNow.store(std::max(Clock::now(), next->deadline()), std::memory_order_relaxed);
      next->wake();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<Sleeper*> sleepers_;
};

Timeline& timeline() {
  static Immortal<Timeline> instance;
  return *instance;
}

bool isDriven() {
  return driven.load(std::memory_order_acquire);
}

void becomeIdle() {
  const bool last = !threadIsCounted || busyThreads.fetch_sub(1, std::memory_order_relaxed) == 1;
  if (last && isDriven()) timeline().advance();
}

}  // namespace

Clock::TimePoint Clock::now() {
  return isDriven() ? drivenNow.load(std::memory_order_relaxed) : steady_clock::now();
}

Clock::TimePoint Clock::deadlineAfter(Duration delay) {
  const TimePoint start = now();
  return start + std::min(delay, kNever - start);
}

system_clock::time_point Clock::wallTime() {
  if (!isDriven()) return system_clock::now();
  return system_clock::time_point(now().time_since_epoch() +
                                  drivenWallOffset.load(std::memory_order_relaxed));
}

double Clock::secondsSince1970() {
  return toSeconds(wallTime().time_since_epoch());
}

void Clock::sleep(Duration duration) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  Condition().waitFor(lock, duration, [] { return false; });
}

void Clock::drive() {
  if (isDriven()) return;
  const TimePoint start = steady_clock::now();
  drivenNow = start;
  drivenWallOffset = system_clock::now().time_since_epoch() - start.time_since_epoch();
  threadIsCounted = true;
  ++busyThreads;
  driven = true;
}

Duration durationFromSeconds(double seconds) {
  constexpr double kCentury = 100 * 365.25 * 86400;
  if (!(seconds > 0)) return Duration::zero();
  return std::chrono::round<Duration>(std::chrono::duration<double>(std::min(seconds, kCentury)));
}

struct Condition::Entry {
  Sleeper sleeper;
  Entry* next;
};

void Condition::notifyAll() {
  for (Entry* entry = waiters_; entry != nullptr; entry = entry->next) entry->sleeper.wake();
}

bool Condition::block(std::unique_lock<std::mutex>& lock, Clock::TimePoint deadline) {
  if (deadline <= Clock::now()) return false;
  Entry entry{Sleeper(deadline), waiters_};
  waiters_ = &entry;
  const bool onTimeline = deadline != kNever && isDriven();
  if (onTimeline) timeline().add(entry.sleeper);
  lock.unlock();

  becomeIdle();
  entry.sleeper.sleep(onTimeline ? kNever : deadline);

  if (onTimeline) timeline().remove(entry.sleeper);
  lock.lock();
  Entry** link = &waiters_;
  while (*link != &entry) link = &(*link)->next;
  *link = entry.next;
  return Clock::now() < deadline;
}

void threads::start(Task body) {
  busyThreads.fetch_add(1, std::memory_order_relaxed);
  std::thread([body = std::move(body)] {
    threadIsCounted = true;
    body();
    becomeIdle();
  }).detach();
}

}  // namespace talov7
