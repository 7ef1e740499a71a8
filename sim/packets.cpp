/*
 * Builds the byte strings that the camera sends: status packets, blocks that answer reads, and
 * frames split into packets. Packets with a header all come from appendPacket, which adds to the
 * end of the buffer, so those of a frame lie back to back.
 */
#include "packets.hpp"

#include <algorithm>

namespace talov7::sim {
namespace {

constexpr std::size_t kMaxPayload = 1022 - kHeaderSize;

constexpr std::uint8_t kFrameIdFlag = 0x01;
constexpr std::uint8_t kVendorFlag = 0x10;
constexpr std::uint8_t kErrorFlag = 0x40;
// Shares a byte with the top of the length instead of sitting among the flags.
constexpr std::uint8_t kEndOfFrame = 0x80;

struct Header {
  std::uint8_t flags = 0;
  std::uint8_t acknowledgement = 0;
  bool endOfFrame = false;
};

void appendPacket(Bytes& bytes, Header header, ByteSpan payload) {
  const std::size_t length = kHeaderSize + payload.size();
  const std::size_t start = bytes.size();
  bytes.resize(start + length);
  const std::span packet = std::span(bytes).subspan(start);
  packet[0] = kHeaderSize;
  packet[1] = header.flags;
  packet[2] = header.acknowledgement;
  // The length includes the header and goes low byte first, unlike appendWord. A full packet of
  // 1022 bytes, 0x3FE, gives FE 03, or FE 83 at the end of a frame.
  packet[3] = static_cast<std::uint8_t>(length);
  packet[4] = static_cast<std::uint8_t>(length >> 8 | (header.endOfFrame ? kEndOfFrame : 0));
  std::copy(payload.begin(), payload.end(), packet.begin() + kHeaderSize);
}

Bytes joined(Bytes head, ByteSpan tail) {
  head.resize(head.size() + tail.size());
  std::copy_backward(tail.begin(), tail.end(), head.end());
  return head;
}

}  // namespace

Bytes statusPacket(Status status) {
  Bytes bytes;
  appendPacket(bytes, {.acknowledgement = static_cast<std::uint8_t>(status)}, {});
  return bytes;
}

Bytes readBlock(std::uint8_t code, ByteSpan data) {
  // The length byte counts itself, the code and the status, so 252 bytes of data make 255, the
  // most it can hold.
  return joined({static_cast<std::uint8_t>(data.size() + 3), code, static_cast<std::uint8_t>(Status::ok)},
                data);
}

Bytes tableBlock(ByteSpan entries) {
  Bytes head;
  // The length includes the four bytes of the head: ten bytes of entries give 00 0E 00 00.
  appendWord(head, entries.size() + 4);
  appendWord(head, 0);
  return joined(std::move(head), entries);
}

Bytes imagePackets(ByteSpan frame, bool frameId, bool broken) {
  // Rounds up, so 2000 bytes make two packets, of 1016 and 984. An empty frame still gets one
  // packet, to carry the end of the frame.
  const std::size_t count = std::max<std::size_t>((frame.size() + kMaxPayload - 1) / kMaxPayload, 1);
  Bytes bytes;
  bytes.reserve(frame.size() + count * kHeaderSize);
  for (std::size_t i = 0; i < count; ++i) {
    Header header{.endOfFrame = i + 1 == count};
    if (frameId) header.flags |= kFrameIdFlag;
    if (broken && i == count / 2) header.flags |= kErrorFlag;
    const ByteSpan rest = frame.subspan(i * kMaxPayload);
    appendPacket(bytes, header, rest.first(std::min(rest.size(), kMaxPayload)));
  }
  return bytes;
}

Bytes vendorPacket(ByteSpan payload, bool endOfFrame) {
  Bytes bytes;
  appendPacket(bytes, {.flags = kVendorFlag, .endOfFrame = endOfFrame}, payload);
  return bytes;
}

// No bytes give 0, and of more than four only the last four count.
std::uint32_t bigEndian(ByteSpan bytes) {
  std::uint32_t number = 0;
  for (const std::uint8_t byte : bytes) number = number << 8 | byte;
  return number;
}

void appendWord(Bytes& bytes, unsigned word) {
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  bytes.push_back(static_cast<std::uint8_t>(word));
}

}  // namespace talov7::sim
