#pragma once

#include <optional>

#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A serial queue that runs a block at once when the caller is already on it, or on the queue of any other
/// `TQISPSerialQueue`. Any thread.
class TQISPSerialQueue {
 public:
  /// Wraps the queue, or else a new one labelled "TQISPSerialQueue".
  explicit TQISPSerialQueue(const std::optional<Queue>& queue = std::nullopt);
  ~TQISPSerialQueue();

  TQISPSerialQueue(const TQISPSerialQueue&) = delete;
  TQISPSerialQueue& operator=(const TQISPSerialQueue&) = delete;

  const Queue& queue() const { return queue_; }

  /// Submits the block and returns. An empty block is ignored.
  void scheduleBlock(Task block) const;

  /// Returns when the block has run. An empty block is ignored.
  void performBlock(const Task& block) const;

  /// Kept for the owner and never run by the queue.
  Task excuteBlock;

 private:
  Queue queue_;
};

}  // namespace talov7
#pragma GCC visibility pop
