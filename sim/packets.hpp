#pragma once

// What the camera sends.

#include <cstdint>
#include <span>
#include <vector>

namespace talov7::sim {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

enum class Status : std::uint8_t {
  ok = 1,
  failed = 128,
  overflow = 129,
  unknownCommand = 130,
  zeroLength = 131,
  wrongSize = 132,
  wrongFrameRate = 133,
  wrongFormat = 134,
};

inline constexpr std::uint8_t kHeaderSize = 6;

/// A header alone that carries the status. It serves as an acknowledgement and as a status block.
Bytes statusPacket(Status status);

/// The answer to a read: its length, the command's code, success and at most `kMaxReadCount` bytes.
inline constexpr std::size_t kMaxReadCount = 252;
Bytes readBlock(std::uint8_t code, ByteSpan data);

/// The answer to a request for a table: its length in two bytes, two spare bytes and the entries.
Bytes tableBlock(ByteSpan entries);

/// An even number of bytes as image packets. A broken frame has the error bit in the middle one.
Bytes imagePackets(ByteSpan frame, bool frameId, bool broken);

/// An even number of bytes that fit one packet, as vendor data.
Bytes vendorPacket(ByteSpan payload, bool endOfFrame);

/// Numbers on the wire have their most significant byte first.
std::uint32_t bigEndian(ByteSpan bytes);
void appendWord(Bytes& bytes, unsigned word);

}  // namespace talov7::sim
