#pragma once

#include <memory>
#include <string>

#include "talov7/platform/queue.hpp"

namespace talov7 {

/// What the serial, concurrent and main queues have in common.
class Queue::Core : public std::enable_shared_from_this<Core> {
 public:
  explicit Core(std::string label) : label_(std::move(label)) {}
  virtual ~Core() = default;

  const std::string& label() const { return label_; }

  virtual bool isCurrent() const;
  virtual void async(Task task) = 0;

  /// Never called while the queue is current.
  virtual void sync(const Task& work) = 0;

 protected:
  /// Runs the task with this queue as the calling thread's current one.
  void runAsCurrent(const Task& task) const;

 private:
  const std::string label_;
};

/// Submits `work` to the queue and turns the main loop until it is done. Main thread.
void awaitOnMainThread(Queue::Core& queue, const Task& work);

}  // namespace talov7
