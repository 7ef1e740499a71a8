/*
 * Runs blocks on a serial queue, or at once if the caller is already on the queue of any living
 * TQISPSerialQueue. Each object keeps its queue in one shared list from construction to
 * destruction, and both ways of submitting a block consult that list first.
 */
#include "talov7/camera/serial_queue.hpp"

#include <algorithm>
#include <vector>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"

namespace talov7 {
namespace {

using Queues = std::vector<Queue>;

/// One entry for each living `TQISPSerialQueue`.
Guarded<Queues>& markedQueues() {
  static Immortal<Guarded<Queues>> queues;
  return *queues;
}

bool isOnMarkedQueue() {
  return markedQueues().with([](const Queues& queues) {
    return std::any_of(queues.begin(), queues.end(), [](const Queue& queue) { return queue.isCurrent(); });
  });
}

}  // namespace

TQISPSerialQueue::TQISPSerialQueue(const std::optional<Queue>& queue)
    : queue_(queue ? *queue : Queue::serial("TQISPSerialQueue")) {
  markedQueues().with([this](Queues& queues) { queues.push_back(queue_); });
}

TQISPSerialQueue::~TQISPSerialQueue() {
  markedQueues().with(
      [this](Queues& queues) { queues.erase(std::find(queues.begin(), queues.end(), queue_)); });
}

void TQISPSerialQueue::scheduleBlock(Task block) const {
  if (!block) return;
  if (isOnMarkedQueue()) {
    block();
  } else {
    queue_.async(std::move(block));
  }
}

void TQISPSerialQueue::performBlock(const Task& block) const {
  if (!block) return;
  if (isOnMarkedQueue()) {
    // Waiting with sync() for the queue one is running on would never end, so the block runs in
    // place.
    block();
  } else {
    queue_.sync(block);
  }
}

}  // namespace talov7
