#pragma once

#include <deque>
#include <mutex>
#include <utility>

#include "talov7/platform/queue.hpp"

namespace talov7 {

/// Handles events one after the other without ever waiting. A handler that sends commands keeps the main
/// loop turning, so the opposite event (replug, foreground) can arrive in the middle of it. It can neither
/// run first nor wait, being further up the same stack; it is left to the caller that is already at work.
class Sequencer {
 public:
  void run(Task handler) {
    std::unique_lock lock(mutex_);
    waiting_.push_back(std::move(handler));
    if (std::exchange(busy_, true)) return;

    // Lets later events through even when a host's handler throws.
    struct Turn {
      std::unique_lock<std::mutex>& lock;
      bool& busy;
      ~Turn() {
        if (!lock) lock.lock();
        busy = false;
      }
    } turn{lock, busy_};

    while (!waiting_.empty()) {
      Task next = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      std::exchange(next, nullptr)();
      lock.lock();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<Task> waiting_;
  bool busy_ = false;
};

}  // namespace talov7
