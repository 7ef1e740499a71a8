#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "talov7/platform/clock.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

using Task = std::function<void()>;

/// A labelled queue of tasks. Copies refer to the same queue, which lives until its last task has run.
/// An idle queue holds no thread. Every operation may be called from any thread.
class Queue {
 public:
  /// Runs its tasks one at a time, in the order of their submission.
  static Queue serial(std::string label);

  /// Runs each task at once, beside the others.
  static Queue concurrent(std::string label);

  /// The serial queue of the main thread. Its tasks run while the host runs the `MainLoop`.
  static Queue main();

  /// A concurrent queue for work that belongs nowhere else.
  static Queue global();

  /// The label of the queue whose task the calling thread runs: the main queue's on the main thread,
  /// and empty on a thread of the host's.
  static std::string currentLabel();

  const std::string& label() const;

  /// Whether the caller is inside a task of this queue, also by way of `sync` onto other queues.
  bool isCurrent() const;

  /// Submits the task and returns. An empty task is ignored.
  void async(Task task) const;

  /// Submits the task once the delay has passed.
  void after(Duration delay, Task task) const;

  /// Runs `work` as a task of the queue and returns when it is done. It runs on the calling thread (the
  /// main queue's on the main thread) and allocates nothing; at once when the queue `isCurrent`.
  template <typename Work>
  void sync(Work&& work) const {
    runSync(std::ref(work));
  }

  /// Like `sync`, but a caller on the main thread keeps the `MainLoop` turning while another thread
  /// does the work.
  template <typename Work>
  void await(Work&& work) const {
    runAwait(std::ref(work));
  }

  bool operator==(const Queue&) const = default;

  class [[gnu::visibility("hidden")]] Core;

 private:
  explicit Queue(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  void runSync(const Task& work) const;
  void runAwait(const Task& work) const;

  std::shared_ptr<Core> core_;
};

/// A counting semaphore on the platform clock.
class Semaphore {
 public:
  explicit Semaphore(std::size_t count = 0) : count_(count) {}

  void signal();
  void wait();

  /// False when the time passed without a signal.
  bool waitFor(Duration timeout);

 private:
  std::mutex mutex_;
  Condition signalled_;
  std::size_t count_;
};

/// Tasks on any queues whose common end can be waited for. It waits for them when it is destroyed.
class Group {
 public:
  Group() = default;
  ~Group() { wait(); }

  void async(const Queue& queue, Task task);

  /// Blocks until every task submitted through the group has run.
  void wait();

 private:
  std::mutex mutex_;
  Condition emptied_;
  std::size_t pending_ = 0;
};

/// A task that can be withdrawn until it starts. Copies refer to the same operation.
class Operation {
 public:
  explicit Operation(Task task);

  /// An operation that has not started never will, and lets go of its task; a running one runs on.
  void cancel() const;

  /// Runs the task unless it was cancelled or has run already.
  void run() const;

 private:
  struct [[gnu::visibility("hidden")]] State;
  Task take() const;

  std::shared_ptr<State> state_;
};

/// Runs operations one at a time, in order. Any thread.
class OperationQueue {
 public:
  explicit OperationQueue(std::string name);

  const std::string& name() const { return queue_.label(); }

  void addOperation(Operation operation);

  /// Cancels every operation that has not started.
  void cancelAllOperations();

 private:
  struct Backlog;

  Queue queue_;
  std::shared_ptr<Backlog> backlog_;
};

}  // namespace talov7
#pragma GCC visibility pop
