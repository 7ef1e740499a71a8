#include "camera/kit/stream_parser.hpp"

#include <cstring>

namespace talov7 {
namespace {

struct Header {
  static constexpr std::uint8_t kVendorBit = 0x10;
  static constexpr std::uint8_t kErrorBit = 0x40;
  static constexpr std::uint8_t kEndOfFrameBit = 0x80;
  static constexpr std::size_t kLengthMask = 0x3FE;

  explicit Header(const std::array<std::uint8_t, StreamParser::kHeaderLength>& bytes)
      : isVendorData((bytes[1] & kVendorBit) != 0),
        hasError((bytes[1] & kErrorBit) != 0),
        acknowledgement(bytes[2]),
        packetLength((bytes[4] << 8 | bytes[3]) & kLengthMask),
        endOfFrame((bytes[4] & kEndOfFrameBit) != 0) {}

  bool isVendorData;
  bool hasError;
  std::uint8_t acknowledgement;
  std::size_t packetLength;
  bool endOfFrame;
};

/// Splits off up to `count` bytes.
wire::Bytes takeFront(wire::Bytes& bytes, std::size_t count) {
  const wire::Bytes front = bytes.first(std::min(count, bytes.size()));
  bytes = bytes.subspan(front.size());
  return front;
}

}  // namespace

StreamParser::StreamParser(Listener& listener)
    : listener_(listener), imageBuffer_(new std::uint8_t[kMaxFrameLength]) {}

void StreamParser::reset() {
  headerLength_ = packetRemainLength_ = imageBufferOffset_ = vendorI2cDataLengthTemp_ = 0;
  currentImageDataIsBroken_ = false;
}

void StreamParser::parse(wire::Bytes read, VendorDataMode mode) {
  while (!read.empty()) {
    if (packetRemainLength_ > 0) {
      takePayload(read);
    } else if (!p_checkHeaderData(read, mode)) {
      currentImageDataIsBroken_ = true;
      return;
    }
  }
}

bool StreamParser::p_checkHeaderData(wire::Bytes& read, VendorDataMode mode) {
  // Judged at once, so that a few stray bytes are not carried over to spoil the next read too.
  if (headerLength_ == 0 && read.front() != kHeaderLength) return false;

  const wire::Bytes part = takeFront(read, kHeaderLength - headerLength_);
  headerLength_ += wire::copySome(part, wire::Buffer(header_).subspan(headerLength_));
  if (headerLength_ < kHeaderLength) return true;
  headerLength_ = 0;

  // The acknowledgement comes first: a camera that has no picture to send need not fill in the length.
  const Header header(header_);
  if (header.acknowledgement != 0) listener_.didParseAcknowledgement(header.acknowledgement);
  if (header.packetLength < kHeaderLength) return false;

  const std::size_t length = header.packetLength - kHeaderLength;
  headerEof_ = header.endOfFrame;
  if (header.isVendorData) return beginVendorPayload(length, read, mode);

  payload_ = Payload::image;
  packetRemainLength_ = length;
  if (header.hasError) currentImageDataIsBroken_ = true;
  if (length == 0) p_checkEndOfFrame();
  return true;
}

bool StreamParser::beginVendorPayload(std::size_t length, wire::Bytes read, VendorDataMode mode) {
  // An empty vendor packet ends its read, which harms the frame only if there was more in it.
  if (length == 0) return read.empty();

  if (mode == VendorDataMode::i2c) {
    payload_ = Payload::i2c;
  } else {
    if (length > kMaxRegisterTableLength) return false;
    // A table that the read cuts is not stored, but stepping over its rest saves the frame around it.
    if (length <= read.size()) listener_.didParseRegisterTable(read.first(length));
    payload_ = Payload::skipped;
  }
  packetRemainLength_ = length;
  return true;
}

void StreamParser::takePayload(wire::Bytes& read) {
  const wire::Bytes part = takeFront(read, packetRemainLength_);
  packetRemainLength_ -= part.size();
  if (payload_ == Payload::image) appendToFrame(part);
  if (payload_ == Payload::i2c) appendToI2cFrame(part);
  if (packetRemainLength_ == 0) p_checkEndOfFrame();
}

void StreamParser::appendToFrame(wire::Bytes part) {
  // The packets of an overlong frame are still followed, or its end would never be found.
  if (part.size() > kMaxFrameLength - imageBufferOffset_) currentImageDataIsBroken_ = true;
  if (currentImageDataIsBroken_) return;
  std::memcpy(imageBuffer_.get() + imageBufferOffset_, part.data(), part.size());
  imageBufferOffset_ += part.size();
}

void StreamParser::appendToI2cFrame(wire::Bytes part) {
  if (vendorI2cDataLengthTemp_ < kI2cFrameLength)
    wire::copySome(part, wire::Buffer(vendorI2cDataTemp_).subspan(vendorI2cDataLengthTemp_));
  vendorI2cDataLengthTemp_ += part.size();
  if (vendorI2cDataLengthTemp_ > kMaxI2cLength) currentImageDataIsBroken_ = true;
}

void StreamParser::p_checkEndOfFrame() {
  if (!headerEof_) return;
  if (payload_ == Payload::image) {
    if (!currentImageDataIsBroken_) listener_.didParseFrame({imageBuffer_.get(), imageBufferOffset_});
    currentImageDataIsBroken_ = false;
    imageBufferOffset_ = 0;
  } else if (payload_ == Payload::i2c) {
    if (vendorI2cDataLengthTemp_ == kI2cFrameLength) listener_.didParseI2cFrame(vendorI2cDataTemp_);
    vendorI2cDataLengthTemp_ = 0;
  }
}

}  // namespace talov7
