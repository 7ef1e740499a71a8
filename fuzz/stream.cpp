// The camera's byte stream. An input is a row of reads: a control byte, a 16-bit length and the bytes.

#include <algorithm>

#include "camera/kit/stream_parser.hpp"
#include "harness.hpp"
#include "platform/immortal.hpp"

namespace talov7::fuzz {
namespace {

// The control byte.
constexpr std::uint8_t kI2cMode = 0x01;
constexpr std::uint8_t kResetFirst = 0x02;
constexpr std::uint8_t kFlood = 0xA4;  ///< In the other bits: repeats the read, to reach the length limits.

constexpr std::size_t kReadHeadLength = 3;
constexpr std::size_t kMaxPayload = 1016;
constexpr std::size_t kFloodReads = StreamParser::kMaxFrameLength / 1000;

// The flags of a packet.
constexpr std::uint8_t kVendor = 0x10;
constexpr std::uint8_t kError = 0x40;

/// Copies all that it is given, so that the sanitiser sees every byte.
struct Receiver : StreamParser::Listener {
  void didParseAcknowledgement(std::uint8_t status) override {
    require(status != 0, "an acknowledgement has a status");
  }

  void didParseFrame(Bytes bytes) override {
    require(bytes.size() <= StreamParser::kMaxFrameLength, "a frame keeps to its limit");
    frame.assign(bytes.begin(), bytes.end());
  }

  void didParseRegisterTable(Bytes bytes) override {
    require(bytes.size() <= StreamParser::kMaxRegisterTableLength, "a register table keeps to its limit");
    vendorData.assign(bytes.begin(), bytes.end());
  }

  void didParseI2cFrame(Bytes bytes) override {
    require(bytes.size() == StreamParser::kI2cFrameLength, "an I2C frame has its length");
    vendorData.assign(bytes.begin(), bytes.end());
  }

  Blob frame;
  Blob vendorData;
  StreamParser parser{*this};
};

Blob packet(const Blob& payload, bool endsFrame, std::uint8_t flags = 0, std::uint8_t status = 0) {
  const std::size_t length = StreamParser::kHeaderLength + payload.size();
  const auto high = static_cast<std::uint8_t>(length >> 8 | (endsFrame ? 0x80 : 0));
  Blob bytes = {StreamParser::kHeaderLength, flags, status, static_cast<std::uint8_t>(length), high, 0};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

/// The packets as an input, cut into reads of one length.
Data inputOf(std::initializer_list<Blob> packets, std::uint8_t control, std::size_t readLength) {
  Blob stream;
  for (const Blob& one : packets) stream.insert(stream.end(), one.begin(), one.end());
  Blob input;
  for (Bytes rest = stream; !rest.empty();) {
    const Bytes read = rest.first(std::min(readLength, rest.size()));
    input.insert(input.end(), {control, std::uint8_t(read.size()), std::uint8_t(read.size() >> 8)});
    input.insert(input.end(), read.begin(), read.end());
    rest = rest.subspan(read.size());
  }
  return Data::copyOf(input);
}

/// An unfinished packet can swallow two good frames, and a third ends the broken frame.
void requireRecovery(Receiver& receiver) {
  const Blob payload(kMaxPayload, 0xAA);
  const Blob good = packet(payload, true);
  for (int lost = 0; lost < 3; ++lost) receiver.parser.parse(good, VendorDataMode::registerTable);
  receiver.frame.clear();
  receiver.parser.parse(good, VendorDataMode::registerTable);
  require(receiver.frame == payload, "good frames come through after any damage");
}

}  // namespace

std::vector<Data> seeds() {
  const Blob some(20, 1);
  const Blob acknowledgement = packet({}, false, 0, 1);
  const Blob table = packet(Blob(StreamParser::kMaxRegisterTableLength, 2), true, kVendor);
  return {
      inputOf({packet(some, false), acknowledgement, table, packet(some, true)}, 0, 1024),
      inputOf({packet(some, false, kError), table, packet({}, true), packet(some, true)}, 0, 5),
      inputOf({packet(Blob(506, 3), false, kVendor), packet(some, true, kVendor)}, kI2cMode, 300),
      inputOf({packet(Blob(kMaxPayload, 4), false)}, kFlood, 1024),
      inputOf({packet(some, false, kVendor)}, kFlood | kI2cMode, 1024),
  };
}

void run(Bytes input) {
  // Kept, because the sanitiser takes long to allocate the frame buffer.
  static Immortal<Receiver> receiver;
  receiver->parser.reset();

  for (bool flooded = false; input.size() >= kReadHeadLength;) {
    const std::uint8_t control = input[0];
    const std::size_t length =
        std::min<std::size_t>(input[2] << 8 | input[1], input.size() - kReadHeadLength);
    const Bytes bytes = input.subspan(kReadHeadLength, length);
    const Blob read(bytes.begin(), bytes.end());  // On its own, so that a step past its end is seen.
    input = input.subspan(kReadHeadLength + length);

    const bool floods = !flooded && (control & ~(kI2cMode | kResetFirst)) == kFlood;
    flooded |= floods;
    const auto mode = (control & kI2cMode) != 0 ? VendorDataMode::i2c : VendorDataMode::registerTable;
    if ((control & kResetFirst) != 0) receiver->parser.reset();
    for (std::size_t i = 0; i < (floods ? kFloodReads : 1); ++i) receiver->parser.parse(read, mode);
  }
  requireRecovery(*receiver);
}

}  // namespace talov7::fuzz
