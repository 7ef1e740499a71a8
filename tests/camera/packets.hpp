/*
 * Builds the byte sequences that the camera tests feed in as reads or compare with. Payload and
 * header are glued by join, and an ack is a stream packet without payload, while status blocks,
 * read blocks and tables have layouts of their own. Nothing here keeps state.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "talov7/platform/data.hpp"

namespace talov7::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

/// `count` bytes that count up from `first`.
inline Bytes ramp(std::size_t count, std::uint8_t first = 0) {
  Bytes bytes(count);
  // The byte wraps after 255, so ramp(3, 254) gives 254, 255, 0.
  for (std::uint8_t& byte : bytes) byte = first++;
  return bytes;
}

inline Bytes bytesOf(const Data& data) {
  return {data.begin(), data.end()};
}

struct Marks {
  bool end = false;
  bool error = false;
  bool vendor = false;
  std::uint8_t ack = 0;
};

/// A stream packet around a payload of even length.
inline Bytes packet(const Bytes& payload, Marks marks = {}) {
  // The length counts the 6 header bytes and is sent low byte first: 300 bytes of payload make 306
  // = 0x0132, so 0x32 and then 0x01, or 0x81 with the end mark.
  const std::size_t length = payload.size() + 6;
  const auto flags = static_cast<std::uint8_t>((marks.vendor ? 0x10 : 0) | (marks.error ? 0x40 : 0));
  const auto high = static_cast<std::uint8_t>(length >> 8 | (marks.end ? 0x80 : 0));
  return join({{6, flags, marks.ack, static_cast<std::uint8_t>(length), high, 0}, payload});
}

inline Bytes ack(std::uint8_t status = 1) {
  return packet({}, {.ack = status});
}

inline Bytes statusBlock(std::uint8_t status = 1) {
  return {6, 0, status, 0, 0, 0};
}

inline Bytes readBlock(const Bytes& data) {
  // The count is a single byte that includes the 3 header bytes, so at most 252 bytes of data fit.
  return join({{static_cast<std::uint8_t>(data.size() + 3), 0, 1}, data});
}

/// A length-prefixed table of the entries.
inline Bytes table(const Bytes& entries) {
  // Here the high byte comes first, unlike in a packet; no entries give 0, 4, 0, 0.
  const std::size_t length = entries.size() + 4;
  return join({{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0}, entries});
}

}  // namespace talov7::test
