/*
 * Queues what the camera sends and hands it out in order, as one lone message per read or as a run
 * of packets. Unread bytes are counted across the queue, and read ones only within the front
 * message.
 */
#include "outbox.hpp"

#include <algorithm>

namespace talov7::sim {

void Outbox::push(Bytes bytes, bool alone) {
  // An empty message at the front would make a read return 0, as if nothing were waiting.
  if (bytes.empty()) return;
  size_ += bytes.size();
  messages_.push_back({std::move(bytes), alone});
}

std::size_t Outbox::takeFromFront(std::span<std::uint8_t> buffer) {
  const ByteSpan rest = ByteSpan(messages_.front().bytes).subspan(taken_);
  const std::size_t count = std::min(rest.size(), buffer.size());
  std::copy_n(rest.begin(), count, buffer.begin());
  taken_ += count;
  size_ -= count;
  if (count == rest.size()) {
    messages_.pop_front();
    taken_ = 0;
  }
  return count;
}

std::size_t Outbox::read(std::span<std::uint8_t> buffer) {
  if (messages_.empty()) return 0;
  if (messages_.front().alone) return takeFromFront(buffer);
  // The sizes take turns: 3 and 5 limit successive packet reads to 3, 5, 3 and so on. Lone
  // messages use up no turn.
  if (!cuts_.empty()) buffer = buffer.first(std::min(buffer.size(), cuts_[reads_++ % cuts_.size()]));
  std::size_t count = 0;
  while (count < buffer.size() && !messages_.empty() && !messages_.front().alone) {
    count += takeFromFront(buffer.subspan(count));
  }
  return count;
}

void Outbox::clear() {
  messages_.clear();
  taken_ = 0;
  size_ = 0;
}

void Outbox::cutReads(std::vector<std::size_t> sizes) {
  // A read of no bytes would say that there are none.
  std::erase(sizes, 0);
  cuts_ = std::move(sizes);
  reads_ = 0;
}

}  // namespace talov7::sim
