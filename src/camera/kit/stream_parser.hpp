#pragma once

#include <array>
#include <memory>

#include "camera/kit/wire.hpp"

namespace talov7 {

/// What the payload of a vendor packet is.
enum class VendorDataMode : std::uint8_t { registerTable, i2c };

/// Turns the camera's byte stream, cut anywhere, into acknowledgements, frames and vendor data. It knows
/// nothing of threads or sessions, and accepts any input.
class StreamParser {
 public:
  static constexpr std::size_t kHeaderLength = 6;
  static constexpr std::size_t kMaxFrameLength = 10'240'000;
  static constexpr std::size_t kMaxRegisterTableLength = 66;
  static constexpr std::size_t kI2cFrameLength = 526;
  static constexpr std::size_t kMaxI2cLength = 65'536;

  /// Called from inside `parse`. The bytes last only as long as the call.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void didParseAcknowledgement(std::uint8_t status) = 0;
    virtual void didParseFrame(wire::Bytes frame) = 0;
    virtual void didParseRegisterTable(wire::Bytes table) = 0;
    virtual void didParseI2cFrame(wire::Bytes frame) = 0;
  };

  explicit StreamParser(Listener& listener);

  /// Takes the bytes of one read. Packets have no mark to search for, so what makes no sense costs the rest
  /// of the read and the frame in hand, and the next read is tried as a packet's start.
  void parse(wire::Bytes read, VendorDataMode mode);

  /// Forgets every unfinished packet and frame.
  void reset();

 private:
  enum class Payload : std::uint8_t { image, i2c, skipped };

  /// These consume from the front of `read`; false drops the rest of it.
  bool p_checkHeaderData(wire::Bytes& read, VendorDataMode mode);
  bool beginVendorPayload(std::size_t length, wire::Bytes read, VendorDataMode mode);
  void takePayload(wire::Bytes& read);

  void appendToFrame(wire::Bytes part);
  void appendToI2cFrame(wire::Bytes part);
  void p_checkEndOfFrame();

  Listener& listener_;

  // The packet in hand.
  std::array<std::uint8_t, kHeaderLength> header_{};
  std::size_t headerLength_ = 0;
  Payload payload_ = Payload::skipped;
  std::size_t packetRemainLength_ = 0;
  bool headerEof_ = false;

  /// Left uninitialised, so that only the pages that frames reach become resident.
  std::unique_ptr<std::uint8_t[]> imageBuffer_;
  std::size_t imageBufferOffset_ = 0;
  bool currentImageDataIsBroken_ = false;

  /// A longer vendor frame is only counted, since it will be dropped.
  std::array<std::uint8_t, kI2cFrameLength> vendorI2cDataTemp_{};
  std::size_t vendorI2cDataLengthTemp_ = 0;
};

}  // namespace talov7
