/*
 * Plays the camera's controller: it takes command packets, acts on flash, registers, GPIO lines
 * and stream settings, and queues the answers. `execute` looks a packet up by code and length,
 * runs the handler it finds and sends the returned bytes either alone as a block or among the
 * stream's packets. For a block, the stream is stopped and the outbox emptied before the handler
 * runs. Settings that a power loss forgets live in `ram_`; flash contents and secrets are kept
 * outside it.
 */
#include "firmware.hpp"

#include <algorithm>
#include <string_view>

#include "factory.hpp"

namespace talov7::sim {
namespace {

constexpr std::size_t kFlashSize = 8 << 20;
constexpr std::size_t kSmallFlashSize = 1024;
constexpr std::size_t kFirmwareSpaceSize = 28672;

constexpr std::uint32_t kPartNumberAddress = 0x42000;
constexpr std::uint32_t kSerialNumberAddress = 0x42030;
constexpr std::size_t kPartNumberSize = 48;
constexpr std::size_t kSerialNumberSize = 16;

constexpr std::uint8_t kRawFormat = 1;
constexpr std::uint8_t kHighestFrameRate = 50;

/// The filters are offered and range-checked, but a raw frame has no use for them.
constexpr std::uint8_t kFilterCount = 4;
constexpr unsigned kFilterMaximum = 255;

constexpr unsigned kCloseShutterLine = 0x10;
// High lets the sensor run; low holds it in reset, which `driveGpio` treats like having no power.
constexpr unsigned kReleaseResetLine = 0x20;
constexpr unsigned kOpenShutterLine = 0x40;

constexpr std::size_t kI2cFrameSize = 526;
constexpr std::size_t kSecretSize = 16;
constexpr std::size_t kMaxVendorEntries = 16;

/// The length byte and the code.
constexpr std::size_t kCommandHead = 2;

Bytes ok() {
  return statusPacket(Status::ok);
}

Bytes okOr(bool succeeded, Status failure) {
  return statusPacket(succeeded ? Status::ok : failure);
}

// Fills up with zeros, but also cuts text that is longer than `size`.
Bytes padded(std::string_view text, std::size_t size) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(size);
  return bytes;
}

// Always 16 characters: seed 42 gives "SIM", eleven zeros and "42". A 32-bit seed has at most ten
// digits, so the count of zeros cannot go below zero.
std::string serialNumberFor(std::uint32_t seed) {
  const std::string prefix = "SIM";
  const std::string digits = std::to_string(seed);
  return prefix + std::string(kSerialNumberSize - prefix.size() - digits.size(), '0') + digits;
}

/// `read` gives nothing for a range that does not exist.
template <typename Read>
Bytes answerRead(Command command, std::size_t count, Read read) {
  // Tested before reading, because an empty result means a bad range below and would be answered
  // with the wrong status.
  if (count == 0) return statusPacket(Status::zeroLength);
  const auto data = read();
  if (count > kMaxReadCount || data.empty()) return statusPacket(Status::overflow);
  return readBlock(static_cast<std::uint8_t>(command), {data.data(), data.size()});
}

// An empty write is reported as such and never reaches the flash; a write that the flash rejects
// is answered with overflow.
Bytes answerWrite(Flash& flash, std::uint32_t address, ByteSpan data) {
  if (data.empty()) return statusPacket(Status::zeroLength);
  return okOr(flash.write(address, data), Status::overflow);
}

}  // namespace

// One row of the command table. The argument counts leave out the two head bytes, and both limits
// are inclusive.
struct Firmware::Handler {
  // A length byte cannot count beyond 255, so this amounts to no upper limit.
  static constexpr std::size_t kAny = 255;

  Command command;
  std::size_t fewestArguments;
  std::size_t mostArguments;
  Bytes (Firmware::*run)(ByteSpan);
  bool answersWithBlock;  ///< Or else with an acknowledgement among the stream's packets.
};

/// Commands that share a code differ in their length.
const Firmware::Handler* Firmware::handlerFor(ByteSpan packet) {
  static constexpr Handler kStreamOff{Command::controlStream, 1, 1, &Firmware::controlStream, false};
  static constexpr Handler kHandlers[] = {
      {Command::setFormat, 6, 6, &Firmware::setFormat, true},
      {Command::controlStream, 1, 1, &Firmware::controlStream, true},
      {Command::getModes, 0, 0, &Firmware::getModes, true},
      {Command::getFilterRanges, 0, 0, &Firmware::getFilterRanges, true},
      {Command::setFilter, 3, 3, &Firmware::setFilter, false},
      {Command::smallFlash, 1, Handler::kAny, &Firmware::useSmallFlash, true},
      {Command::mirrorOrFlip, 1, 1, &Firmware::mirrorOrFlip, false},
      {Command::selectSmallFlashSpace, 1, 1, &Firmware::selectSmallFlashSpace, true},
      {Command::setGpio, 2, 2, &Firmware::setGpio, false},
      {Command::writeRegisterByte, 3, 3, &Firmware::writeRegisters, false},
      {Command::setVendorTable, 1, Handler::kAny, &Firmware::setVendorTable, false},
      {Command::writeRegisterWord, 4, 4, &Firmware::writeRegisters, false},
      {Command::getDeviceInformation, 0, 0, &Firmware::getDeviceInformation, true},
      {Command::readSecretOrControlI2c, 4, 4, &Firmware::readSecret, true},
      {Command::readSecretOrControlI2c, 2, 2, &Firmware::controlI2cFrames, false},
      {Command::writeSecretOrReadI2c, 5, Handler::kAny, &Firmware::writeSecret, false},
      {Command::writeSecretOrReadI2c, 0, 0, &Firmware::readI2cFrame, true},
      {Command::flashWrite, 3, Handler::kAny, &Firmware::writeFlash, true},
      {Command::flashRead, 4, 4, &Firmware::readFlash, true},
      {Command::flashErase, 3, 3, &Firmware::eraseFlash, true},
      {Command::writeRegisters, 2, Handler::kAny, &Firmware::writeRegisters, true},
      {Command::readRegisters, 3, 3, &Firmware::readRegisters, true},
      {Command::setGpioByMask, 4, 4, &Firmware::setGpioByMask, false},
      {Command::getI2cVersion, 0, 0, &Firmware::getI2cVersion, true},
  };
  const ByteSpan arguments = packet.subspan(kCommandHead);
  for (const Handler& handler : kHandlers) {
    if (handler.command == Command{packet[1]} && arguments.size() >= handler.fewestArguments &&
        arguments.size() <= handler.mostArguments) {
      // Switching the stream on is answered with a block, switching it off with an acknowledgement
      // among the packets, so the row depends on the argument's value as well as on the length.
      return handler.command == Command::controlStream && arguments[0] == 0 ? &kStreamOff : &handler;
    }
  }
  return nullptr;
}

Firmware::Firmware(Sensor& sensor, Outbox& outbox, std::uint32_t seed)
    : sensor_(sensor),
      outbox_(outbox),
      serialNumber_(serialNumberFor(seed)),
      flash_(kFlashSize),
      smallFlash_(kSmallFlashSize),
      firmwareSpace_(kFirmwareSpaceSize) {
  programFlash();
}

// Lays out what a camera leaves the factory with: identity texts and the calibration tables of
// both gains, converted to the byte order and layout of the flash.
void Firmware::programFlash() {
  flash_.write(kPartNumberAddress, padded(kPartNumber, kPartNumberSize));
  flash_.write(kSerialNumberAddress, padded(serialNumber_, kSerialNumberSize));
  for (const Gain gain : {Gain::high, Gain::low}) {
    // Picks the column of the address arrays, so the values of `Gain` must stay 0 and 1 in the
    // order of those arrays.
    const auto column = static_cast<std::size_t>(gain);
    for (const TablePlace& place : kTablePlaces) {
      const Bytes bytes = flashForm(place, sensor_.factoryTable(place.table, gain).bytes());
      flash_.write(place.address[column], bytes);
      // Address 0 stands for no spare copy; without the test such a table would land at the start
      // of the flash.
      if (place.spareAddress[column] != 0) flash_.write(place.spareAddress[column], bytes);
    }
  }
  firmwareSpace_.write(0, padded(kPartNumber, kPartNumberSize));
}

void Firmware::execute(ByteSpan packet) {
  const Handler* handler = handlerFor(packet);
  if (handler == nullptr) return refuse(packet, statusPacket(Status::unknownCommand));
  // Has to precede the handler. A command that starts the stream would otherwise have it stopped
  // again by its own answer, and packets queued earlier would stand ahead of the block.
  beginAnswer(handler->answersWithBlock);
  answer(handler->answersWithBlock, (this->*handler->run)(packet.subspan(kCommandHead)));
}

// Answers with the given status instead of running the command, but in the form that the command's
// normal answer would take. A packet without a handler is refused among the stream's packets,
// which leaves the stream running.
void Firmware::refuse(ByteSpan packet, Bytes bytes) {
  const Handler* handler = handlerFor(packet);
  const bool isBlock = handler != nullptr && handler->answersWithBlock;
  beginAnswer(isBlock);
  answer(isBlock, std::move(bytes));
}

/// Whoever asks for a block takes the next read for it, and so believes that the stream is off.
void Firmware::beginAnswer(bool isBlock) {
  if (!isBlock) return;
  stopStream();
  outbox_.clear();
}

void Firmware::answer(bool isBlock, Bytes bytes) {
  if (isBlock) {
    outbox_.sendAlone(std::move(bytes));
  } else {
    outbox_.sendPackets(std::move(bytes));
  }
}

// The frame identifier flips after each frame, so that neighbouring frames differ; `controlStream`
// sets it back to false. When I2C frames are switched on, one follows each image as a vendor
// packet.
void Firmware::sendFrame(ByteSpan frame, bool broken) {
  outbox_.sendPackets(imagePackets(frame, ram_.frameId, broken));
  ram_.frameId = !ram_.frameId;
  if (ram_.sendsI2cFrames) outbox_.sendPackets(vendorPacket(readI2cFrame({}), true));
}

// Without mirroring or flipping the frame is handed on as it is. Otherwise a full copy is made
// first, which keeps the samples around the picture in place, and then only the picture's rows are
// replaced.
Data Firmware::oriented(const Data& frame) const {
  if (!ram_.mirrored && !ram_.flipped) return frame;
  const auto source = frame.samples();
  return Data::makeSamples(source.size(), [&](std::span<std::uint16_t> samples) {
    std::copy(source.begin(), source.end(), samples.begin());
    for (int y = 0; y < kImageHeight; ++y) {
      const auto row = samples.subspan(frameIndex(0, y), kImageWidth);
      // Reads from the source and not from the copy, whose upper rows have already been
      // overwritten by the time the lower ones need them. Flipped, row 0 takes row kImageHeight −
      // 1.
      std::copy_n(&source[frameIndex(0, ram_.flipped ? kImageHeight - 1 - y : y)], kImageWidth, row.begin());
      if (ram_.mirrored) std::reverse(row.begin(), row.end());
    }
  });
}

// Resets the volatile settings, GPIO levels among them, and cuts the sensor's power. The flash
// spaces and the secrets keep their contents.
void Firmware::losePower() {
  ram_ = {};
  sensor_.setPowered(false);
}

// Takes the format, a two-byte width, a two-byte height and the frame rate. The checks run in that
// order and the first to fail decides the status; the stored rate changes only if all pass.
Bytes Firmware::setFormat(ByteSpan arguments) {
  if (arguments[0] != kRawFormat) return statusPacket(Status::wrongFormat);
  if (bigEndian(arguments.subspan(1, 2)) != kFrameWidth ||
      bigEndian(arguments.subspan(3, 2)) != kFrameHeight) {
    return statusPacket(Status::wrongSize);
  }
  const std::uint8_t frameRate = arguments[5];
  if (frameRate > kHighestFrameRate) return statusPacket(Status::wrongFrameRate);
  // Zero asks for the default. Other rates up to 50 are accepted, even those that `getModes` does
  // not list.
  ram_.frameRate = frameRate == 0 ? kDefaultFrameRate : frameRate;
  return ok();
}

Bytes Firmware::controlStream(ByteSpan arguments) {
  ram_.streaming = arguments[0] != 0;
  ram_.frameId = false;
  return ok();
}

Bytes Firmware::getModes(ByteSpan) {
  constexpr std::size_t kSpareBytes = 4;
  Bytes entries;
  for (const std::uint8_t frameRate : {kDefaultFrameRate, kHighestFrameRate}) {
    entries.push_back(kRawFormat);
    appendWord(entries, kFrameWidth);
    appendWord(entries, kFrameHeight);
    entries.push_back(frameRate);
    entries.resize(entries.size() + kSpareBytes);
  }
  return tableBlock(entries);
}

/// Each filter has its minimum, maximum, step and default.
Bytes Firmware::getFilterRanges(ByteSpan) {
  Bytes entries;
  for (std::uint8_t id = 1; id <= kFilterCount; ++id) {
    entries.push_back(id);
    // Gives 0, 255, 1 and 128 for each filter.
    for (const unsigned word : {0U, kFilterMaximum, 1U, (kFilterMaximum + 1) / 2}) appendWord(entries, word);
  }
  return tableBlock(entries);
}

// Takes an identifier from 1 to 4 and a two-byte value. Filter 2 with 255 is acknowledged, with
// 256 it is answered with overflow; nothing is stored in either case.
Bytes Firmware::setFilter(ByteSpan arguments) {
  if (arguments[0] < 1 || arguments[0] > kFilterCount) return statusPacket(Status::failed);
  return okOr(bigEndian(arguments.subspan(1)) <= kFilterMaximum, Status::overflow);
}

// Each command toggles, so sending the same one twice restores the picture. Other values change
// nothing and fail.
Bytes Firmware::mirrorOrFlip(ByteSpan arguments) {
  constexpr std::uint8_t kMirror = 1;
  constexpr std::uint8_t kFlip = 2;
  if (arguments[0] == kMirror) ram_.mirrored = !ram_.mirrored;
  if (arguments[0] == kFlip) ram_.flipped = !ram_.flipped;
  return okOr(arguments[0] == kMirror || arguments[0] == kFlip, Status::failed);
}

/// Ten spare bytes, the hardware and firmware versions, the part number, and the serial number in UTF-16.
Bytes Firmware::getDeviceInformation(ByteSpan) {
  constexpr std::size_t kTextSize = 32;
  Bytes bytes = padded({}, 10);
  for (const unsigned word : {0x0100U, 0x0100U, 0U}) appendWord(bytes, word);
  for (const std::uint8_t letter : padded(kPartNumber, kTextSize)) bytes.push_back(letter);
  // The shift puts the letter into the upper byte of its word. The serial number has 16
  // characters, so the second half of the field is zeros.
  for (const std::uint8_t letter : padded(serialNumber_, kTextSize)) appendWord(bytes, letter << 8);
  return bytes;
}

// Takes the operation, a two-byte address, a count and, for a write, the data. It works on
// whichever of the two spaces `selectSmallFlashSpace` chose last.
Bytes Firmware::useSmallFlash(ByteSpan arguments) {
  constexpr std::uint8_t kRead = 0x00;
  constexpr std::uint8_t kWrite = 0x80;
  constexpr std::uint8_t kErase = 0xFF;
  constexpr std::size_t kDataStart = 4;
  Flash& flash = ram_.inFirmwareSpace ? firmwareSpace_ : smallFlash_;
  // Comes before the length check because an erase may consist of the operation byte alone. It
  // takes no address and erases the block at 0.
  if (arguments[0] == kErase) return okOr(flash.eraseBlock(0), Status::failed);
  if (arguments.size() < kDataStart) return statusPacket(Status::failed);

  const std::uint32_t address = bigEndian(arguments.subspan(1, 2));
  const std::size_t count = arguments[3];
  const ByteSpan data = arguments.subspan(kDataStart);
  if (arguments[0] == kRead) {
    return answerRead(Command::smallFlash, count, [&] { return flash.read(address, count); });
  }
  // Turns away unknown operations and writes whose count disagrees with the data. A count of zero
  // without data passes, and `answerWrite` then reports the zero length.
  if (arguments[0] != kWrite || data.size() != count) return statusPacket(Status::failed);
  return answerWrite(flash, address, data);
}

Bytes Firmware::selectSmallFlashSpace(ByteSpan arguments) {
  ram_.inFirmwareSpace = arguments[0] != 0;
  return ok();
}

Bytes Firmware::readFlash(ByteSpan arguments) {
  const std::size_t count = arguments[3];
  return answerRead(Command::flashRead, count,
                    [&] { return flash_.read(bigEndian(arguments.first(3)), count); });
}

// Three address bytes, then the data. With the address alone the answer is a zero-length status.
Bytes Firmware::writeFlash(ByteSpan arguments) {
  return answerWrite(flash_, bigEndian(arguments.first(3)), arguments.subspan(3));
}

Bytes Firmware::eraseFlash(ByteSpan arguments) {
  return okOr(flash_.eraseBlock(bigEndian(arguments)), Status::overflow);
}

/// An identifier that was never written reads as zeros.
Bytes Firmware::readSecret(ByteSpan arguments) {
  const auto secret = secrets_.find(bigEndian(arguments));
  return secret == secrets_.end() ? Bytes(kSecretSize) : secret->second;
}

// The command table demands five arguments, so there is at least one byte after the identifier.
// Writing again replaces the earlier secret.
Bytes Firmware::writeSecret(ByteSpan arguments) {
  const ByteSpan data = arguments.subspan(4);
  if (data.size() > kSecretSize) return statusPacket(Status::overflow);
  secrets_[bigEndian(arguments.first(4))] = Bytes(data.begin(), data.end());
  return ok();
}

// A full mask sets all 16 lines, so a line that is not raised here goes low.
Bytes Firmware::setGpio(ByteSpan arguments) {
  return driveGpio(0xFFFF, bigEndian(arguments));
}

Bytes Firmware::setGpioByMask(ByteSpan arguments) {
  return driveGpio(bigEndian(arguments.first(2)), bigEndian(arguments.subspan(2)));
}

// Changes only the masked lines and keeps the rest: with 0x60 stored, mask 0x20 and levels 0 leave
// 0x40. Power and shutter then follow from the result.
Bytes Firmware::driveGpio(unsigned mask, unsigned levels) {
  ram_.gpio = static_cast<std::uint16_t>((ram_.gpio & ~mask) | (levels & mask));
  constexpr unsigned kSupplyLines = kPowerOffLine | kReleaseResetLine;
  // Judges the stored levels of both lines, since a command may touch just one. The sensor is
  // powered only with reset released and the power-off line low.
  if ((mask & kSupplyLines) != 0) sensor_.setPowered((ram_.gpio & kSupplyLines) == kReleaseResetLine);

  // The shutter has two coils and latches; with both driven at once it does not move.
  const unsigned coils = levels & mask & (kOpenShutterLine | kCloseShutterLine);
  // Only coils raised by this very command count, not lines still high from earlier. Mask 0x50
  // with levels 0x40 opens the shutter, with 0x10 closes it, and with 0x50 or 0 leaves it where it
  // is.
  if (coils == kOpenShutterLine || coils == kCloseShutterLine)
    sensor_.setShutterOpen(coils == kOpenShutterLine);
  return ok();
}

Bytes Firmware::readRegisters(ByteSpan arguments) {
  const auto address = static_cast<std::uint16_t>(bigEndian(arguments.first(2)));
  const std::size_t count = arguments[2];
  return answerRead(Command::readRegisters, count, [&] { return sensor_.readRegisters(address, count); });
}

// Serves the byte, word and block commands alike: after the two-byte address come one value, two
// values or any number. Only the block command can arrive without values, which is reported as
// zero length.
Bytes Firmware::writeRegisters(ByteSpan arguments) {
  const ByteSpan values = arguments.subspan(2);
  sensor_.writeRegisters(static_cast<std::uint16_t>(bigEndian(arguments.first(2))), values);
  return okOr(!values.empty(), Status::zeroLength);
}

/// The entries name registers. Ahead of the acknowledgement goes a block of words: their number, and then
/// each register with its value.
Bytes Firmware::setVendorTable(ByteSpan arguments) {
  const ByteSpan entries = arguments.subspan(1);
  const std::size_t count = entries.size() / 2;
  // The first argument gives the entries' length in bytes, so three registers need a 6. At most 16
  // are accepted.
  if (arguments[0] != 2 * count || count > kMaxVendorEntries) return statusPacket(Status::overflow);
  Bytes block;
  appendWord(block, count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto address = static_cast<std::uint16_t>(bigEndian(entries.subspan(2 * i, 2)));
    appendWord(block, address);
    // One register byte, widened to a word.
    appendWord(block, sensor_.readRegisters(address, 1)[0]);
  }
  // The receiver cannot put such a block together from two reads.
  outbox_.sendAlone(vendorPacket(block, false));
  return ok();
}

Bytes Firmware::controlI2cFrames(ByteSpan arguments) {
  ram_.sendsI2cFrames = arguments[0] != 0;
  return ok();
}

// Reads 526 registers from address 0. It answers its own command as a block and also supplies the
// packet that `sendFrame` adds after an image.
Bytes Firmware::readI2cFrame(ByteSpan) {
  return sensor_.readRegisters(0, kI2cFrameSize);
}

Bytes Firmware::getI2cVersion(ByteSpan) {
  return {1, 0};
}

}  // namespace talov7::sim
