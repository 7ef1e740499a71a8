#include "talov7/platform/main_loop.hpp"

#include <unistd.h>

#include <deque>
#include <utility>

#include "platform/immortal.hpp"
#include "platform/queue_core.hpp"
#include "platform/threads.hpp"

namespace talov7 {
namespace {

class MainCore final : public Queue::Core {
 public:
  MainCore() : Core("talov7.main") {}

  bool isCurrent() const override { return MainLoop::isMainThread(); }

  void async(Task task) override { submit(tasks_, std::move(task)); }

  void sync(const Task& work) override {
    Semaphore done;
    async([&] {
      try {
        work();
      } catch (...) {
        // The host may catch what its callback threw and run the loop on.
        done.signal();
        throw;
      }
      done.signal();
    });
    done.wait();
  }

  void fire(const Operation& timer) {
    submit(timers_, [timer] { timer.run(); });
  }

  void setWakeHandler(Task wake) {
    std::unique_lock lock(mutex_);
    wake_.swap(wake);
    if (runnable() > 0) unlockAndWakeHost(lock);
  }

  /// Sets a flag that `runUntil` waits for.
  void raise(bool& flag) {
    std::lock_guard lock(mutex_);
    flag = true;
    changed_.notifyAll();
  }

  void stop() { raise(stopRequested_); }
  void runUntilStopped(Clock::TimePoint deadline) { runUntil(stopRequested_, deadline); }

  /// The awaited work uses its caller's stack, so a task's exception must not leave before it is done.
  void runUntilDone(bool& done) {
    try {
      runUntil(done, Clock::TimePoint::max());
    } catch (...) {
      runUntilDone(done);
      throw;
    }
  }

  /// Turns the loop until the flag is raised, which it lowers again, or until the deadline.
  void runUntil(bool& flag, Clock::TimePoint deadline) {
    std::unique_lock lock(mutex_);
    do {
      changed_.waitUntil(lock, deadline, [&] { return flag || runnable() > 0; });
      if (!flag) runNext(lock);
    } while (!flag && Clock::now() < deadline);
    flag = false;
  }

  /// Work that this turn submits waits for the next one, so that the host's loop always gets its turn.
  void runOnce() {
    std::unique_lock lock(mutex_);
    for (std::size_t count = runnable(); count > 0; --count) runNext(lock);
    // A loop of the host's inside a task, such as a modal dialog's, uses up the wake-ups of later tasks.
    if (runnable() > 0) unlockAndWakeHost(lock);
  }

 private:
  void submit(std::deque<Task>& line, Task task) {
    std::unique_lock lock(mutex_);
    line.push_back(std::move(task));
    changed_.notifyAll();
    unlockAndWakeHost(lock);
  }

  void unlockAndWakeHost(std::unique_lock<std::mutex>& lock) {
    const Task wake = wake_;
    lock.unlock();
    if (wake) wake();
  }

  std::size_t runnable() const { return timers_.size() + (insideTask_ ? 0 : tasks_.size()); }

  void runNext(std::unique_lock<std::mutex>& lock) {
    if (runnable() == 0) return;
    // Timers and tasks take turns when both are ready, so that neither starves the other.
    const bool isTask = !insideTask_ && !tasks_.empty() && (timers_.empty() || !lastWasTask_);
    lastWasTask_ = isTask;
    std::deque<Task>& line = isTask ? tasks_ : timers_;
    Task next = std::move(line.front());
    line.pop_front();

    // Puts things back even when the host's task throws.
    struct Turn {
      std::unique_lock<std::mutex>& lock;
      bool& insideTask;
      const bool wasInside;
      ~Turn() {
        lock.lock();
        insideTask = wasInside;
      }
    } turn{lock, insideTask_, std::exchange(insideTask_, insideTask_ || isTask)};
    lock.unlock();
    runAsCurrent(std::exchange(next, nullptr));
  }

  std::mutex mutex_;
  Condition changed_;
  std::deque<Task> tasks_;
  std::deque<Task> timers_;
  Task wake_;
  bool insideTask_ = false;
  bool lastWasTask_ = false;
  bool stopRequested_ = false;
};

const std::shared_ptr<MainCore>& mainCore() {
  static const Immortal<std::shared_ptr<MainCore>> core(std::make_shared<MainCore>());
  return *core;
}

}  // namespace

Queue Queue::main() {
  return Queue(mainCore());
}

void awaitOnMainThread(Queue::Core& queue, const Task& work) {
  bool done = false;
  queue.async([&] {
    work();
    mainCore()->raise(done);
  });
  mainCore()->runUntilDone(done);
}

bool MainLoop::isMainThread() {
  thread_local const bool isMain = gettid() == getpid();
  return isMain;
}

void MainLoop::run() {
  mainCore()->runUntilStopped(Clock::TimePoint::max());
}

void MainLoop::runFor(Duration duration) {
  mainCore()->runUntilStopped(Clock::deadlineAfter(duration));
}

void MainLoop::runOnce() {
  mainCore()->runOnce();
}

void MainLoop::stop() {
  mainCore()->stop();
}

void MainLoop::setWakeHandler(Task wake) {
  mainCore()->setWakeHandler(std::move(wake));
}

Operation MainLoop::schedule(Duration delay, Task task) {
  Operation timer(std::move(task));
  threads::runAfter(delay, [timer] { mainCore()->fire(timer); });
  return timer;
}

}  // namespace talov7
