/*
 * Runs tasks on a pool of threads that grows on demand, and delayed tasks on one timer thread.
 * `runOnWorker` hands a task to a parked thread or starts another, which parks itself when the
 * task ends. `runAfter` files a task under its deadline in an ordered map, and the timer thread
 * sleeps until the earliest one and runs it.
 */
#include "platform/threads.hpp"

#include <map>
#include <utility>
#include <vector>

#include "platform/immortal.hpp"

namespace talov7::threads {
namespace {

class Workers {
 public:
  void run(Task task) {
    std::unique_lock lock(mutex_);
    if (idle_.empty()) {
      lock.unlock();
      start([this, first = std::move(task)]() mutable { work(std::exchange(first, nullptr)); });
      return;
    }
    // The worker that went idle last has the warmest caches.
    Worker* worker = idle_.back();
    idle_.pop_back();
    worker->task = std::move(task);
    worker->assigned.notifyAll();
  }

 private:
  struct Worker {
    Task task;
    Condition assigned;
  };

  [[noreturn]] void work(Task first) {
    // Lives on the thread's own stack; the pointer in `idle_` stays valid because `work` never
    // returns.
    Worker self{std::move(first), {}};
    while (true) {
      // Emptying the slot lets the wait below tell a new task from the finished one.
      std::exchange(self.task, nullptr)();
      std::unique_lock lock(mutex_);
      idle_.push_back(&self);
      self.assigned.wait(lock, [&] { return self.task != nullptr; });
    }
  }

  std::mutex mutex_;
  std::vector<Worker*> idle_;
};

class Alarms {
 public:
  Alarms() {
    start([this] { ring(); });
  }

  void add(Clock::TimePoint deadline, Task task) {
    std::lock_guard lock(mutex_);
    const auto alarm = alarms_.emplace(deadline, std::move(task));
    // Only a new earliest deadline shortens the sleep: with 50 ms left, a task due in 80 wakes
    // nobody, one due in 20 does.
    if (alarm == alarms_.begin()) earlier_.notifyAll();
  }

 private:
  Clock::TimePoint nextDeadline() const {
    return alarms_.empty() ? Clock::TimePoint::max() : alarms_.begin()->first;
  }

  [[noreturn]] void ring() {
    std::unique_lock lock(mutex_);
    while (true) {
      const Clock::TimePoint deadline = nextDeadline();
      if (earlier_.waitUntil(lock, deadline, [&] { return nextDeadline() < deadline; })) continue;
      auto due = alarms_.extract(alarms_.begin());
      // Unlocked, so that the task may itself call `runAfter`.
      lock.unlock();
      std::exchange(due.mapped(), nullptr)();
      lock.lock();
    }
  }

  std::mutex mutex_;
  Condition earlier_;
  std::multimap<Clock::TimePoint, Task> alarms_;
};

}  // namespace

void runOnWorker(Task task) {
  static Immortal<Workers> workers;
  workers->run(std::move(task));
}

void runAfter(Duration delay, Task submit) {
  static Immortal<Alarms> alarms;
  alarms->add(Clock::deadlineAfter(delay), std::move(submit));
}

}  // namespace talov7::threads
