#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "outbox.hpp"
#include "packets.hpp"
#include "talov7/sim/camera.hpp"

namespace talov7::sim {

/// Carries out commands and packs frames. Its caller serialises the calls.
class Firmware {
 public:
  static constexpr const char* kPartNumber = "TALOV7-SIM-256X192";

  /// Programs the flash with the sensor's factory calibration.
  Firmware(Sensor& sensor, Outbox& outbox, std::uint32_t seed);

  /// Both take a whole packet, of two bytes or more. `refuse` answers it with the bytes and does nothing
  /// else.
  void execute(ByteSpan packet);
  void refuse(ByteSpan packet, Bytes bytes);

  void sendFrame(ByteSpan frame, bool broken);

  /// The frame as the mirror and flip commands have turned it.
  Data oriented(const Data& frame) const;

  void stopStream() { ram_.streaming = false; }
  void losePower();

  Flash& flash() { return flash_; }
  const std::string& serialNumber() const { return serialNumber_; }
  bool isStreaming() const { return ram_.streaming; }
  std::uint16_t gpio() const { return ram_.gpio; }
  Duration framePeriod() const { return Duration(std::chrono::seconds(1)) / ram_.frameRate; }

 private:
  static constexpr std::uint16_t kPowerOffLine = 0x80;
  static constexpr std::uint8_t kDefaultFrameRate = 25;

  /// What is forgotten when the plug is pulled.
  struct Ram {
    bool streaming = false;
    bool frameId = false;
    bool mirrored = false;
    bool flipped = false;
    bool sendsI2cFrames = false;
    bool inFirmwareSpace = false;
    std::uint8_t frameRate = kDefaultFrameRate;
    std::uint16_t gpio = kPowerOffLine;
  };

  /// A command's handler gets the bytes after the code and returns the answer.
  struct Handler;
  static const Handler* handlerFor(ByteSpan packet);
  void beginAnswer(bool isBlock);
  void answer(bool isBlock, Bytes bytes);

  void programFlash();

  Bytes setFormat(ByteSpan arguments);
  Bytes controlStream(ByteSpan arguments);
  Bytes getModes(ByteSpan arguments);
  Bytes getFilterRanges(ByteSpan arguments);
  Bytes setFilter(ByteSpan arguments);
  Bytes mirrorOrFlip(ByteSpan arguments);
  Bytes getDeviceInformation(ByteSpan arguments);

  Bytes useSmallFlash(ByteSpan arguments);
  Bytes selectSmallFlashSpace(ByteSpan arguments);
  Bytes readFlash(ByteSpan arguments);
  Bytes writeFlash(ByteSpan arguments);
  Bytes eraseFlash(ByteSpan arguments);
  Bytes readSecret(ByteSpan arguments);
  Bytes writeSecret(ByteSpan arguments);

  Bytes setGpio(ByteSpan arguments);
  Bytes setGpioByMask(ByteSpan arguments);
  Bytes driveGpio(unsigned mask, unsigned levels);
  Bytes readRegisters(ByteSpan arguments);
  Bytes writeRegisters(ByteSpan arguments);
  Bytes setVendorTable(ByteSpan arguments);
  Bytes controlI2cFrames(ByteSpan arguments);
  Bytes readI2cFrame(ByteSpan arguments);
  Bytes getI2cVersion(ByteSpan arguments);

  Sensor& sensor_;
  Outbox& outbox_;
  const std::string serialNumber_;
  Flash flash_;
  Flash smallFlash_;
  Flash firmwareSpace_;
  std::map<std::uint32_t, Bytes> secrets_;
  Ram ram_;
};

}  // namespace talov7::sim
