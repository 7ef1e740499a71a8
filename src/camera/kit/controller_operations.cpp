// The controller's device operations: argument checks and errors around the transport's commands.

#include <cstring>

#include "camera/kit/controller_state.hpp"
#include "camera/kit/error_table.hpp"

namespace talov7 {
namespace {

using wire::Buffer;
using wire::Bytes;
using Code = QVCameraErrorCode;

constexpr std::size_t kChunk = QVCameraController::kMaxTransferLength;
constexpr std::size_t kMaxSpiLength = 32;
constexpr std::size_t kSmallFlashLength = 1024;
constexpr std::uint8_t kErasedByte = 0xFF;
constexpr std::size_t kMaxVendorTableEntries = 16;
constexpr std::size_t kVendorTableEntryLength = 2;
constexpr std::size_t kEncryptionIDLength = 4;
constexpr std::size_t kMaxEncryptionLength = 16;

constexpr std::size_t kRawInformationCapacity = 512;
constexpr std::uint16_t kInformationTag = 0x01FE;

/// Where the fields of the device information lie in the caller's record and in the camera's answer.
constexpr struct {
  // Field by field, byte i goes from raw[from + i * stride] to buffer[to + i]. With {48, 48, 32,
  // 2}, record bytes 48, 49 and 79 come from answer bytes 48, 50 and 110. The last field ends at
  // record byte 79, so the record needs at least 80 bytes.
  std::size_t to, from, length, stride;
} kInformationFields[] = {{2, 10, 6, 1}, {16, 16, 32, 1}, {48, 48, 32, 2}};

// The length is checked first, so that the subtraction below cannot wrap, and no sum of address
// and length is formed that could overflow. With 32 bytes, address 992 is the last one accepted
// and 993 gives endAddressTooHigh.
int checkSmallFlashRange(std::uint64_t address, std::uint64_t length) {
  if (length > kMaxSpiLength) return Code::dataTooLong;
  return address > kSmallFlashLength - length ? Code::endAddressTooHigh : Code::success;
}

// The id must be exactly 4 bytes long and the data 1 to 16. Reading and writing share this rule,
// so for a read it limits the caller's buffer.
bool areEncryptionArguments(Bytes id, Bytes data) {
  return id.size() == kEncryptionIDLength && !data.empty() && data.size() <= kMaxEncryptionLength;
}

// Callers count vendor addresses from 0, which is kVendorAreaAddress in the big flash.
std::uint32_t inVendorArea(std::uint64_t address) {
  return static_cast<std::uint32_t>(address) + QVCameraController::kVendorAreaAddress;
}

/// The `length` bytes of one read command, zero where the camera sent fewer.
template <typename Read>
std::optional<Data> readChunk(std::uint64_t length, ErrorOut error, Read read) {
  std::array<std::uint8_t, kChunk> storage{};
  // The length is compared before a Buffer is made, because a longer one would reach past the
  // storage. In that case `read` is not called and no command goes out.
  const int code = length > storage.size() ? Code::dataTooLong : read(Buffer(storage.data(), length));
  if (reportCameraResult(code, error) != Code::success) return std::nullopt;
  return Data(storage.data(), length);
}

/// Runs the commands with the small flash switched to the firmware, where no other caller's may land.
int inFirmwareSpace(QVSessionController& session, const std::function<int()>& commands) {
  // The switch, the commands and the switch back form one transaction, because an ordinary small
  // flash command in between would land in the firmware.
  return session.transaction([&] {
    // If the switch is refused, the commands must not run, since they would hit the ordinary
    // space.
    if (const int code = session.flashSelectBinarySpace(true)) return code;
    const int code = commands();
    // Also done after the commands have failed, or later small flash calls would go on addressing
    // the firmware. The commands' own error takes precedence over one from switching back.
    const int switchedBack = session.flashSelectBinarySpace(false);
    return code != Code::success ? code : switchedBack;
  });
}

}  // namespace

// Stream and picture

int QVCameraController::startStreaming(const QVCameraConfig& config, ErrorOut error) {
  QVSessionController& session = state_->session;
  // Drops what an earlier stream left, so that I2cGetSuccessiveVendorData() cannot return it as
  // new.
  state_->receiver->vendorI2cData.set({});
  // The answers to these two also make the receiver start with an empty frame.
  int code = session.setStreamingFormat(config.format, config.width, config.height, config.fps);
  // The stream is switched on only once the camera has accepted the format; otherwise the format's
  // error is returned.
  if (code == Code::success) code = session.controlStreaming(true);
  return reportCameraResult(code, error);
}

int QVCameraController::stopStreaming(ErrorOut error) {
  return reportCameraResult(state_->session.controlStreaming(false), error);
}

int QVCameraController::setMirror(ErrorOut error) {
  return reportCameraResult(state_->session.setMirror(), error);
}

int QVCameraController::setFlip(ErrorOut error) {
  return reportCameraResult(state_->session.setFlip(), error);
}

int QVCameraController::getFilterRange(_filterRange_t& range, ErrorOut error) {
  // The caller puts the filter's id into `range` and gets the attribute back in it. The check has
  // to come first, because it keeps the id within the table that is indexed next. After a failure
  // the attribute is unchanged.
  const int code = state_->checkFilter(range.filterID);
  if (code == Code::success) range.attribute = state_->filer.get()[range.filterID].attribute;
  return reportCameraResult(code, error);
}

int QVCameraController::setFilterValue(std::uint8_t filterID, std::uint16_t value, ErrorOut error) {
  int code = state_->checkFilter(filterID);
  if (code == Code::success) code = state_->session.setFilterValue(filterID, value);
  return reportCameraResult(code, error);
}

// Small flash

std::optional<Data> QVCameraController::spiRead(std::uint64_t address, std::uint64_t length, ErrorOut error) {
  return readChunk(length, error, [&](Buffer buffer) {
    // This limit is tighter than that of readChunk(), so a small flash read gets at most 32 bytes
    // per call. A refused range sends no command.
    if (const int code = checkSmallFlashRange(address, length)) return code;
    return state_->session.flashRead(address, buffer);
  });
}

int QVCameraController::spiWrite(std::uint64_t address, const Data& data, ErrorOut error) {
  int code = checkSmallFlashRange(address, data.size());
  if (code == Code::success) code = state_->session.flashWrite(address, data.bytes());
  return reportCameraResult(code, error);
}

int QVCameraController::spiErase(ErrorOut error) {
  return reportCameraResult(state_->session.flashErase(), error);
}

int QVCameraController::getFirmwareBinary(Buffer buffer) {
  // The buffer must be exactly as long as the firmware; a larger one is refused too.
  if (buffer.size() != kFirmwareLength) return Code::illegalParameters;
  return inFirmwareSpace(state_->session, [&]() -> int {
    // If a read fails part way, the chunks not yet reached hold zeros and not the caller's old
    // bytes.
    std::fill(buffer.begin(), buffer.end(), 0);
    // Advances by whole chunks, so kFirmwareLength has to stay a multiple of kChunk. Otherwise the
    // last subspan would run past the buffer.
    for (std::size_t address = 0; address < kFirmwareLength; address += kChunk) {
      Buffer chunk = buffer.subspan(address, kChunk);
      if (const int code = state_->session.flashRead(address, chunk)) return code;
    }
    return Code::success;
  });
}

int QVCameraController::setFirmwareBinary(Bytes image) {
  if (image.size() != kFirmwareLength) return Code::illegalParameters;
  return inFirmwareSpace(state_->session, [&]() -> int {
    // Runs after the length check and inside the firmware space, so it is the firmware that gets
    // erased. From here until the last write the camera holds no complete image, and a failure
    // returns at once and leaves it so.
    if (const int code = state_->session.flashErase()) return code;
    // From the top down, so that an image with a beginning is a whole one.
    for (std::size_t end = kFirmwareLength; end > 0; end -= kChunk) {
      // `end` is one past the chunk, so the first round writes the last kChunk bytes of the image
      // and the final round starts at address 0.
      const Bytes chunk = image.subspan(end - kChunk, kChunk);
      // The erase has already left these bytes at 0xFF, so a blank chunk needs no command.
      if (std::all_of(chunk.begin(), chunk.end(), [](auto byte) { return byte == kErasedByte; })) continue;
      if (const int code = state_->session.flashWrite(end - kChunk, chunk)) return code;
    }
    return Code::success;
  });
}

// Big flash

std::optional<Data> QVCameraController::bigFlashReadVendor(std::uint64_t address, std::uint64_t length,
                                                           ErrorOut error) {
  return readChunk(length, error, [&](Buffer buffer) {
    return state_->session.bigFlashRead(inVendorArea(address), buffer);
  });
}

int QVCameraController::bigFlashWriteVendor(std::uint64_t address, const Data& data, ErrorOut error) {
  // The data goes out in a single command and is not split, so longer data has to be divided by
  // the caller.
  if (data.size() > kChunk) return reportCameraResult(Code::dataTooLong, error);
  return reportCameraResult(state_->session.bigFlashWrite(inVendorArea(address), data.bytes()), error);
}

int QVCameraController::bigFlashEraseVendorBlock(std::uint64_t address, ErrorOut error) {
  return reportCameraResult(state_->session.bigFlashEraseBlock(inVendorArea(address)), error);
}

// Sensor registers

int QVCameraController::setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut) {
  // This and the other methods with an unnamed error argument leave the caller's error untouched;
  // only the returned code tells of a failure.
  return state_->session.setVendorRegisterByByte(address, value);
}

int QVCameraController::setVendorRegisterByWord(std::uint16_t address, std::uint16_t value, ErrorOut) {
  return state_->session.setVendorRegisterByWord(address, value);
}

int QVCameraController::setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error) {
  if (data.size() > kChunk) return reportCameraResult(Code::dataTooLong, error);
  return reportCameraResult(state_->session.setVendorRegisters(address, data.bytes()), error);
}

std::optional<Data> QVCameraController::getVendorRegisters(std::uint64_t address, std::uint64_t length,
                                                           ErrorOut error) {
  return readChunk(length, error,
                   [&](Buffer buffer) { return state_->session.getVendorRegisters(address, buffer); });
}

// GPIO lines

int QVCameraController::setVendorGpio(std::uint16_t value, ErrorOut) {
  return state_->session.setVendorGpio(value);
}

int QVCameraController::controlGpiobyMask(std::uint16_t mask, std::uint16_t value, ErrorOut) {
  return state_->session.controlGpiobyMask(mask, value);
}

int QVCameraController::controlShutterOnOff(std::uint16_t mask, std::int32_t delay, ErrorOut) {
  // Exactly one of the two lines must be named. A mask with both, or with any other bit, is
  // refused before a line moves.
  if (mask != QVCameraGpio::shutterOpen && mask != QVCameraGpio::shutterClose) return Code::illegalParameters;
  // The line is lowered even after a failure: only the acknowledgement may have been lost.
  const int raised = state_->session.controlGpiobyMask(mask, mask);
  // Blocks the calling thread while the line is up. A negative delay counts as 0, so the line is
  // then lowered without a pause.
  Clock::sleep(std::chrono::milliseconds(std::max(delay, 0)));
  const int lowered = state_->session.controlGpiobyMask(mask, 0);
  return raised != Code::success ? raised : lowered;
}

int QVCameraController::controlSensorPowerOn(bool on, ErrorOut) {
  constexpr std::uint16_t kLine = QVCameraGpio::sensorPower;
  // The line works inverted: 0 turns the power on, and the raised line turns it off.
  return state_->session.controlGpiobyMask(kLine, on ? 0 : kLine);
}

int QVCameraController::controlSensorReset(bool held, ErrorOut) {
  constexpr std::uint16_t kLine = QVCameraGpio::sensorReset;
  // Inverted like the power line: 0 holds the sensor in reset and the raised line releases it.
  return state_->session.controlGpiobyMask(kLine, held ? 0 : kLine);
}

// Vendor data

int QVCameraController::setVendorTable(std::uint8_t count, Bytes entries, ErrorOut error) {
  const std::size_t length = count * kVendorTableEntryLength;
  // An entry takes 2 bytes, so a count of 3 needs at least 6 and the largest count, 16, needs 32.
  // Entries may be longer than that; the surplus is not sent.
  if (count > kMaxVendorTableEntries || entries.data() == nullptr || entries.size() < length) {
    // The two results differ here: the error says illegalParameters, while the returned code is
    // the general failure.
    reportCameraResult(Code::illegalParameters, error);
    return Code::failure;
  }
  // Set before the command, so that the mode already holds when the camera reacts. It also ends
  // I2C mode, after which I2cGetSuccessiveVendorData() fails.
  state_->receiver->vendorDataMode = VendorDataMode::registerTable;
  return state_->session.setVendorTable(entries.first(length));
}

int QVCameraController::getVendorTable(std::uint8_t* count, std::uint8_t* buffer) {
  // On entry *count is the room in the buffer, and on return the number of bytes copied, not of
  // table entries.
  if (count == nullptr || buffer == nullptr) return Code::failure;
  *count = wire::copySome(state_->receiver->vendorData.get().bytes(), {buffer, *count});
  return Code::success;
}

int QVCameraController::getVendorEncryptionData(Bytes id, Buffer buffer) {
  if (!areEncryptionArguments(id, buffer)) return Code::illegalParameters;
  return state_->session.getVendorEncryptionData(id, buffer);
}

int QVCameraController::setVendorEncryptionData(Bytes id, Bytes data) {
  if (!areEncryptionArguments(id, data)) return Code::illegalParameters;
  return state_->session.setVendorEncryptionData(id, data);
}

int QVCameraController::getDeviceInformation(Buffer buffer) {
  if (buffer.size() < kDeviceInformationLength) return Code::illegalParameters;
  std::array<std::uint8_t, kRawInformationCapacity> raw{};
  Buffer answer(raw);
  // The caller's buffer has not been touched yet, so a failed query leaves it as it was.
  if (const int code = state_->session.getDeviceInformation(answer)) return code;

  // Clears the bytes that no field covers, such as 8 to 15, and whatever the caller has beyond the
  // record.
  std::fill(buffer.begin(), buffer.end(), 0);
  // Fills bytes 0 and 1, just before the first field, in the machine's byte order: FE 01 on a
  // little-endian one.
  std::memcpy(buffer.data(), &kInformationTag, sizeof kInformationTag);
  for (const auto& field : kInformationFields) {
    for (std::size_t i = 0; i < field.length; ++i) buffer[field.to + i] = raw[field.from + i * field.stride];
  }
  return Code::success;
}

int QVCameraController::I2cGetVersion(std::uint16_t* version) {
  if (version == nullptr) return Code::illegalParameters;
  return state_->session.I2cGetVersion(*version);
}

int QVCameraController::I2cControlSuccessiveVendorData(bool enable, std::uint8_t flag) {
  Receiver& receiver = *state_->receiver;
  // Also when switching off: vendor frames keep coming until the camera has acknowledged.
  receiver.vendorDataMode = VendorDataMode::i2c;
  const int code = state_->session.I2cControlSuccessiveVendorData(enable, flag);
  // Only an acknowledged switch-off leaves I2C mode and drops the last data. If it fails, the mode
  // stays, since frames may still be coming.
  if (code == Code::success && !enable) {
    receiver.vendorDataMode = VendorDataMode::registerTable;
    receiver.vendorI2cData.set({});
  }
  return code;
}

int QVCameraController::I2cGetSuccessiveVendorData(std::uint8_t* buffer, std::uint16_t* dataLength) {
  const Receiver& receiver = *state_->receiver;
  if (buffer == nullptr || dataLength == nullptr || receiver.vendorDataMode != VendorDataMode::i2c) {
    return Code::failure;
  }
  // *dataLength is the room in the buffer on entry and the number of bytes copied on return.
  const std::size_t copied = wire::copySome(receiver.vendorI2cData.get().bytes(), {buffer, *dataLength});
  // Nothing has arrived yet, or the caller gave no room. *dataLength keeps its value then.
  if (copied == 0) return Code::failure;
  *dataLength = copied;
  return Code::success;
}

}  // namespace talov7
