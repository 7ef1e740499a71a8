// The packet of every command and the meaning of its answer. See docs/wire_protocol.md.

#include "camera/kit/session_controller.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using wire::Buffer;
using wire::Bytes;
using Code = QVCameraErrorCode;

/// The camera tells two commands with one code apart by the packet's length.
enum class Opcode : std::uint8_t {
  streamFormat = 0x01,
  streamSwitch = 0x02,
  streamModes = 0x03,
  filterRanges = 0x05,
  filterValue = 0x06,
  smallFlash = 0x07,
  orientation = 0x08,
  flashSpace = 0x10,
  gpio = 0x11,
  registerByte = 0x12,
  vendorTable = 0x13,
  registerWord = 0x14,
  deviceInformation = 0x15,
  encryptionRead = 0x16,
  i2cControl = 0x16,
  encryptionWrite = 0x17,
  i2cRead = 0x17,
  bigFlashWrite = 0x18,
  bigFlashRead = 0x19,
  bigFlashErase = 0x1A,
  registersWrite = 0x1B,
  registersRead = 0x1C,
  gpioByMask = 0x1E,
  i2cVersion = 0xFF,
};

constexpr std::uint8_t kSmallFlashRead = 0x00;
constexpr std::uint8_t kSmallFlashWrite = 0x80;
constexpr std::uint8_t kSmallFlashErase = 0xFF;
constexpr std::uint8_t kMirror = 1;
constexpr std::uint8_t kFlip = 2;

constexpr std::uint8_t kStatusSuccess = 1;
constexpr std::uint8_t kStatusBlockLength = 6;
constexpr std::size_t kStatusOffset = 2;
constexpr std::size_t kDataOffset = 3;

/// Lets the packets that were under way arrive before anything that expects an answer is sent.
constexpr Duration kPauseAfterStreamOff = 50ms;

int codeOfStatus(std::uint8_t status) {
  // Handed on as it is, a status of 0 would read as success.
  if (status == 0) return Code::malformedAnswer;
  return status == kStatusSuccess ? int{Code::success} : status;
}

/// Builds a packet field by field, then sends it and reads the answer in one of its forms.
class Command {
 public:
  Command(QVSessionController& session, Opcode opcode) : session_(session) {
    u8(0).u8(static_cast<std::uint8_t>(opcode));
  }

  Command& u8(std::size_t value) {
    if (length_ < request_.command.size()) request_.command[length_] = static_cast<std::uint8_t>(value);
    ++length_;
    return *this;
  }
  Command& u16(std::uint32_t value) { return u8(value >> 8).u8(value); }
  Command& u24(std::uint32_t value) { return u8(value >> 16).u16(value); }
  Command& bytes(Bytes data) {
    for (const std::uint8_t byte : data) u8(byte);
    return *this;
  }

  Command& refusedWhileStreaming() {
    request_.refusedWhileStreaming = true;
    return *this;
  }

  int acknowledged() {
    const int code = send();
    return code != Code::success ? code : codeOfStatus(request_.ackStatus);
  }

  /// Only the status of the answer counts.
  int status() {
    const int code = ask();
    return code != Code::success ? code : answeredStatus();
  }

  int statusBlock() {
    if (const int code = ask()) return code;
    return request_.answer[0] == kStatusBlockLength ? answeredStatus() : Code::malformedAnswer;
  }

  int readBlock(Buffer& buffer) {
    if (const int code = ask()) return code;
    if (request_.answer[0] != request_.answerLength) return Code::malformedAnswer;
    if (const int code = answeredStatus()) return code;
    return deliver(request_.answerBytes().subspan(kDataOffset), buffer);
  }

  int lengthPrefixedBlock(Buffer& buffer) {
    if (buffer.data() == nullptr) return Code::illegalParameters;
    if (const int code = ask()) return code;
    if (wire::wordAt(request_.answer, 0) != request_.answerLength) return Code::malformedAnswer;
    return deliver(request_.answerBytes(), buffer);
  }

  int rawBlock(Buffer& buffer) {
    const int code = ask();
    return code != Code::success ? code : deliver(request_.answerBytes(), buffer);
  }

  int exactBlock(Buffer buffer) {
    if (const int code = ask()) return code;
    if (request_.answerLength != buffer.size()) return Code::malformedAnswer;
    return deliver(request_.answerBytes(), buffer);
  }

 private:
  static int deliver(Bytes data, Buffer& buffer) {
    buffer = buffer.first(wire::copySome(data, buffer));
    return Code::success;
  }

  int answeredStatus() const {
    if (request_.answerLength <= kStatusOffset) return Code::malformedAnswer;
    return codeOfStatus(request_.answer[kStatusOffset]);
  }

  /// An answer could not be told from stream data, so no question is asked while streaming.
  int ask() {
    request_.expectsData = true;
    return refusedWhileStreaming().send();
  }

  int send() {
    if (length_ > request_.command.size()) return Code::illegalParameters;
    request_.command[0] = request_.length = static_cast<std::uint8_t>(length_);
    return session_.p_startCommandRequest(request_);
  }

  QVSessionController& session_;
  _commandRequest_t request_;
  std::size_t length_ = 0;
};

}  // namespace

// Stream

int QVSessionController::setStreamingFormat(std::uint8_t format, std::uint16_t width, std::uint16_t height,
                                            std::uint8_t fps) {
  return Command(*this, Opcode::streamFormat).u8(format).u16(width).u16(height).u8(fps).statusBlock();
}

int QVSessionController::controlStreaming(bool on) {
  // The next command must find the new state, so it changes before the command queue is handed on.
  return transaction([&] { return on ? switchStreamOn() : switchStreamOff(); });
}

int QVSessionController::switchStreamOn() {
  Lock lock(mutex_);
  if (stream_ == Stream::off) stream_ = Stream::requested;
  lock.unlock();

  const int code = Command(*this, Opcode::streamSwitch).u8(true).status();

  // A close or a disconnect in the meantime has the last word.
  lock.lock();
  if (stream_ == Stream::requested && code != Code::answerTimeout) {
    stream_ = code == Code::success ? Stream::on : Stream::off;
  }
  return code;
}

int QVSessionController::switchStreamOff() {
  const int code = Command(*this, Opcode::streamSwitch).u8(false).acknowledged();
  {
    const Lock lock(mutex_);
    stream_ = Stream::off;
  }
  if (code == Code::success) Clock::sleep(kPauseAfterStreamOff);
  return code;
}

int QVSessionController::getStreamingConfigs(Buffer& buffer) {
  return Command(*this, Opcode::streamModes).lengthPrefixedBlock(buffer);
}

int QVSessionController::getFilterRange(Buffer& buffer) {
  return Command(*this, Opcode::filterRanges).lengthPrefixedBlock(buffer);
}

int QVSessionController::setFilterValue(std::uint8_t id, std::uint16_t value) {
  return Command(*this, Opcode::filterValue).u8(id).u16(value).acknowledged();
}

int QVSessionController::setMirror() {
  return Command(*this, Opcode::orientation).u8(kMirror).acknowledged();
}

int QVSessionController::setFlip() {
  return Command(*this, Opcode::orientation).u8(kFlip).acknowledged();
}

// Flash

int QVSessionController::flashRead(std::uint16_t address, Buffer& buffer) {
  if (buffer.data() == nullptr) return Code::illegalParameters;
  return Command(*this, Opcode::smallFlash)
      .u8(kSmallFlashRead)
      .u16(address)
      .u8(buffer.size())
      .readBlock(buffer);
}

int QVSessionController::flashWrite(std::uint16_t address, Bytes data) {
  if (data.data() == nullptr) return Code::illegalParameters;
  return Command(*this, Opcode::smallFlash)
      .u8(kSmallFlashWrite)
      .u16(address)
      .u8(data.size())
      .bytes(data)
      .statusBlock();
}

int QVSessionController::flashErase() {
  return Command(*this, Opcode::smallFlash).u8(kSmallFlashErase).statusBlock();
}

int QVSessionController::flashSelectBinarySpace(bool firmware) {
  return Command(*this, Opcode::flashSpace).u8(firmware).statusBlock();
}

int QVSessionController::bigFlashWrite(std::uint32_t address, Bytes data) {
  return Command(*this, Opcode::bigFlashWrite).u24(address).bytes(data).statusBlock();
}

int QVSessionController::bigFlashRead(std::uint32_t address, Buffer& buffer) {
  return Command(*this, Opcode::bigFlashRead).u24(address).u8(buffer.size()).readBlock(buffer);
}

int QVSessionController::bigFlashEraseBlock(std::uint32_t address) {
  return Command(*this, Opcode::bigFlashErase).u24(address).statusBlock();
}

// Registers and GPIO

int QVSessionController::setVendorRegisterByByte(std::uint16_t address, std::uint8_t value) {
  return Command(*this, Opcode::registerByte).u16(address).u8(value).acknowledged();
}

int QVSessionController::setVendorRegisterByWord(std::uint16_t address, std::uint16_t value) {
  return Command(*this, Opcode::registerWord).u16(address).u16(value).acknowledged();
}

int QVSessionController::setVendorRegisters(std::uint32_t address, Bytes data) {
  return Command(*this, Opcode::registersWrite).u16(address).bytes(data).statusBlock();
}

int QVSessionController::getVendorRegisters(std::uint32_t address, Buffer& buffer) {
  return Command(*this, Opcode::registersRead).u16(address).u8(buffer.size()).readBlock(buffer);
}

int QVSessionController::setVendorGpio(std::uint16_t value) {
  return Command(*this, Opcode::gpio).u16(value).acknowledged();
}

int QVSessionController::controlGpiobyMask(std::uint16_t mask, std::uint16_t value) {
  return Command(*this, Opcode::gpioByMask).u16(mask).u16(value).acknowledged();
}

// Vendor data

int QVSessionController::setVendorTable(Bytes entries) {
  return Command(*this, Opcode::vendorTable).u8(entries.size()).bytes(entries).acknowledged();
}

int QVSessionController::getDeviceInformation(Buffer& buffer) {
  return Command(*this, Opcode::deviceInformation).rawBlock(buffer);
}

int QVSessionController::getVendorEncryptionData(Bytes id, Buffer buffer) {
  return Command(*this, Opcode::encryptionRead).bytes(id).exactBlock(buffer);
}

int QVSessionController::setVendorEncryptionData(Bytes id, Bytes data) {
  return Command(*this, Opcode::encryptionWrite).bytes(id).bytes(data).refusedWhileStreaming().acknowledged();
}

int QVSessionController::I2cControlSuccessiveVendorData(bool enable, std::uint8_t flag) {
  return Command(*this, Opcode::i2cControl).u8(enable).u8(flag).acknowledged();
}

int QVSessionController::I2cGetSingleVendorData(Buffer& buffer) {
  return Command(*this, Opcode::i2cRead).rawBlock(buffer);
}

int QVSessionController::I2cGetVersion(std::uint16_t& version) {
  std::array<std::uint8_t, sizeof version> answer{};
  const int code = Command(*this, Opcode::i2cVersion).exactBlock(answer);
  if (code == Code::success) version = wire::wordAt(answer, 0);
  return code;
}

}  // namespace talov7
