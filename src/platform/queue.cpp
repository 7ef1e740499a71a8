/*
 * Runs tasks on serial and concurrent queues that borrow worker threads, and builds semaphores,
 * groups and cancellable operations on top. Each thread keeps a chain of the queues that it is
 * inside of, and a synchronous call consults it to run work directly instead of waiting for
 * itself. A serial queue orders its work by tickets; an operation queue drains its backlog through
 * one serial task at a time.
 */
#include "talov7/platform/queue.hpp"

#include <deque>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "platform/queue_core.hpp"
#include "platform/threads.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7 {
namespace {

/// The queues whose tasks a thread is inside of, innermost first.
class Nesting {
 public:
  // Links this level in front of the thread's chain. Levels live on the stack and end in reverse
  // order, so the destructor can simply restore `outer`, also when a task throws.
  explicit Nesting(const Queue::Core& core) : queue(core), outer(innermost) { innermost = this; }
  ~Nesting() { innermost = outer; }

  static inline thread_local const Nesting* innermost = nullptr;

  const Queue::Core& queue;
  const Nesting* const outer;
};

class ConcurrentCore final : public Queue::Core {
 public:
  using Core::Core;

  void async(Task task) override {
    // `alive` keeps the core until the task has run, even if the last `Queue` that refers to it
    // goes first.
    threads::runOnWorker([this, alive = shared_from_this(), task = std::move(task)] { runAsCurrent(task); });
  }

  // Nothing has to be waited for, as tasks of this queue may overlap: the caller runs the work
  // itself.
  void sync(const Task& work) override { runAsCurrent(work); }
};

/// Every submission draws a ticket, and the holder of the ticket being served has the queue: a worker
/// for an asynchronous task, the caller itself for a synchronous one.
class SerialCore final : public Queue::Core {
 public:
  using Core::Core;

  void async(Task task) override {
    std::unique_lock lock(mutex_);
    const Ticket ticket = nextTicket_++;
    tasks_.push_back({ticket, std::move(task)});
    // The new ticket is already being served only when the queue is idle; otherwise the present
    // holder reaches it through `advance`.
    if (ticket == served_) startDraining(lock);
  }

  void sync(const Task& work) override {
    {
      std::unique_lock lock(mutex_);
      const Ticket ticket = nextTicket_++;
      // Several callers may wait with different tickets, and each goes on only for its own.
      advanced_.wait(lock, [&] { return served_ == ticket; });
    }
    // Hands the queue on even when the host's work throws.
    struct Turn {
      // The work may release the last other reference to the queue, whose mutex the destructor
      // below still needs.
      std::shared_ptr<Core> alive;
      SerialCore& queue;
      // NOLINTNEXTLINE(bugprone-exception-escape): `alive` keeps `shared_from_this` from throwing.
      ~Turn() {
        std::unique_lock lock(queue.mutex_);
        if (queue.advance()) queue.startDraining(lock);
      }
    } turn{shared_from_this(), *this};
    runAsCurrent(work);
  }

 private:
  using Ticket = std::uint64_t;

  struct Entry {
    Ticket ticket;
    Task task;
  };

  /// Serves the next ticket; true when it belongs to an asynchronous task.
  bool advance() {
    // Say tickets 0 and 2 are tasks and 1 is a synchronous caller. After task 0, `served_` is 1
    // but the front entry holds 2, so the caller is woken and draining ends. When the caller has
    // finished, `served_` becomes 2, which matches the front, and a new drain starts.
    ++served_;
    // Tickets are drawn and entries appended under one lock, so the entries are sorted and the
    // front one is enough to check.
    if (!tasks_.empty() && tasks_.front().ticket == served_) return true;
    advanced_.notifyAll();
    return false;
  }

  void startDraining(std::unique_lock<std::mutex>& lock) {
    auto alive = shared_from_this();
    // Unlocks before handing over to a worker; callers must not touch the guarded state
    // afterwards.
    lock.unlock();
    threads::runOnWorker([this, alive = std::move(alive)] { drain(); });
  }

  void drain() {
    std::unique_lock lock(mutex_);
    do {
      // The front entry always holds the ticket being served here: `startDraining` and the loop's
      // condition both depend on that.
      Task task = std::move(tasks_.front().task);
      tasks_.pop_front();
      lock.unlock();
      // What the task holds is released on the queue too: a destructor may synchronise with it.
      runAsCurrent([&task] { std::exchange(task, nullptr)(); });
      lock.lock();
    } while (advance());
  }

  std::mutex mutex_;
  Condition advanced_;
  std::deque<Entry> tasks_;
  Ticket nextTicket_ = 0;
  Ticket served_ = 0;
};

}  // namespace

bool Queue::Core::isCurrent() const {
  // Searches the outer levels too: inside a synchronous call from queue A to queue B, both count
  // as current.
  for (const Nesting* level = Nesting::innermost; level != nullptr; level = level->outer) {
    if (&level->queue == this) return true;
  }
  return false;
}

void Queue::Core::runAsCurrent(const Task& task) const {
  const Nesting level(*this);
  task();
}

Queue Queue::serial(std::string label) {
  return Queue(std::make_shared<SerialCore>(std::move(label)));
}

Queue Queue::concurrent(std::string label) {
  return Queue(std::make_shared<ConcurrentCore>(std::move(label)));
}

Queue Queue::global() {
  static const Immortal<Queue> queue(concurrent("talov7.global"));
  return *queue;
}

std::string Queue::currentLabel() {
  // The main thread counts as the main queue even outside any task, when its chain is empty.
  if (Nesting::innermost != nullptr) return Nesting::innermost->queue.label();
  return MainLoop::isMainThread() ? main().label() : "";
}

const std::string& Queue::label() const {
  return core_->label();
}

bool Queue::isCurrent() const {
  return core_->isCurrent();
}

void Queue::async(Task task) const {
  if (task) core_->async(std::move(task));
}

void Queue::after(Duration delay, Task task) const {
  threads::runAfter(delay,
                    [queue = *this, task = std::move(task)]() mutable { queue.async(std::move(task)); });
}

void Queue::runSync(const Task& work) const {
  // Waiting here would never end on a serial queue: the new ticket is served only after the task
  // that is waiting for it.
  if (isCurrent()) {
    work();
  } else {
    core_->sync(work);
  }
}

void Queue::runAwait(const Task& work) const {
  // The main thread keeps its loop turning while another queue does the work, instead of blocking.
  if (MainLoop::isMainThread() && !isCurrent()) {
    awaitOnMainThread(*core_, work);
  } else {
    runSync(work);
  }
}

void Semaphore::signal() {
  std::lock_guard lock(mutex_);
  ++count_;
  signalled_.notifyAll();
}

void Semaphore::wait() {
  std::unique_lock lock(mutex_);
  signalled_.wait(lock, [this] { return count_ > 0; });
  --count_;
}

bool Semaphore::waitFor(Duration timeout) {
  std::unique_lock lock(mutex_);
  if (!signalled_.waitFor(lock, timeout, [this] { return count_ > 0; })) return false;
  --count_;
  return true;
}

void Group::async(const Queue& queue, Task task) {
  if (!task) return;
  {
    std::lock_guard lock(mutex_);
    // Counted before the submission, so that a `wait` that follows cannot miss the task.
    ++pending_;
  }
  queue.async([this, task = std::move(task)]() mutable {
    // Releases what the task holds before it is counted as done, so `wait` returns only after
    // those destructors have run.
    std::exchange(task, nullptr)();
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) emptied_.notifyAll();
  });
}

void Group::wait() {
  std::unique_lock lock(mutex_);
  emptied_.wait(lock, [this] { return pending_ == 0; });
}

struct Operation::State : Guarded<Task> {
  using Guarded::Guarded;
};

Operation::Operation(Task task) : state_(std::make_shared<State>(std::move(task))) {}

Task Operation::take() const {
  // Emptying the state under its guard gives the task to just one of `run` and `cancel`, so it
  // runs at most once.
  return state_->with([](Task& task) { return std::exchange(task, nullptr); });
}

void Operation::cancel() const {
  take();
}

void Operation::run() const {
  if (const Task task = take()) task();
}

/// Cancelled operations leave the backlog at once, so it cannot grow behind a slow one.
struct OperationQueue::Backlog {
  std::mutex mutex;
  std::deque<Operation> waiting;
  bool draining = false;

  void drain() {
    std::unique_lock lock(mutex);
    while (!waiting.empty()) {
      // Once moved out, an operation is beyond the reach of `cancelAllOperations`. It runs
      // unlocked, so it may add further operations.
      const Operation next = std::move(waiting.front());
      waiting.pop_front();
      lock.unlock();
      next.run();
      lock.lock();
    }
    // Lowered under the same lock that found the backlog empty: an operation added later sees
    // false and submits a new drain.
    draining = false;
  }
};

OperationQueue::OperationQueue(std::string name)
    : queue_(Queue::serial(std::move(name))), backlog_(std::make_shared<Backlog>()) {}

void OperationQueue::addOperation(Operation operation) {
  std::lock_guard lock(backlog_->mutex);
  backlog_->waiting.push_back(std::move(operation));
  // Only the operation that finds no drain under way submits one; the others are picked up by its
  // loop.
  if (!std::exchange(backlog_->draining, true)) queue_.async([backlog = backlog_] { backlog->drain(); });
}

void OperationQueue::cancelAllOperations() {
  std::deque<Operation> cancelled;
  {
    std::lock_guard lock(backlog_->mutex);
    // Only the swap happens under the lock. The tasks are released after it, so their destructors
    // may use this queue.
    cancelled.swap(backlog_->waiting);
  }
  for (const Operation& operation : cancelled) operation.cancel();
}

}  // namespace talov7
