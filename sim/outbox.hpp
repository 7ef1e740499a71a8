#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

#include "packets.hpp"

namespace talov7::sim {

/// The bytes that the camera has sent and the SDK has not read yet.
class Outbox {
 public:
  /// Packets run together and may be cut anywhere.
  void sendPackets(Bytes bytes) { push(std::move(bytes), false); }

  /// An answer comes out of one read, by itself.
  void sendAlone(Bytes bytes) { push(std::move(bytes), true); }

  std::size_t read(std::span<std::uint8_t> buffer);

  std::size_t size() const { return size_; }
  void clear();

  void cutReads(std::vector<std::size_t> sizes);

 private:
  struct Message {
    Bytes bytes;
    bool alone;
  };

  void push(Bytes bytes, bool alone);
  std::size_t takeFromFront(std::span<std::uint8_t> buffer);

  std::deque<Message> messages_;
  std::size_t taken_ = 0;  ///< Of the first message.
  std::size_t size_ = 0;
  std::vector<std::size_t> cuts_;
  std::size_t reads_ = 0;
};

}  // namespace talov7::sim
