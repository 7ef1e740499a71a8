#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "talov7/platform/accessory.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/sim/flash.hpp"
#include "talov7/sim/sensor.hpp"

#pragma GCC visibility push(default)
namespace talov7::sim {

inline constexpr const char* kProtocolString = "com.talov7.camera";

/// The commands of the wire protocol, by the code in byte 1 of their packets.
enum class Command : std::uint8_t {
  setFormat = 0x01,
  controlStream = 0x02,
  getModes = 0x03,
  getFilterRanges = 0x05,
  setFilter = 0x06,
  smallFlash = 0x07,
  mirrorOrFlip = 0x08,
  selectSmallFlashSpace = 0x10,
  setGpio = 0x11,
  writeRegisterByte = 0x12,
  setVendorTable = 0x13,
  writeRegisterWord = 0x14,
  getDeviceInformation = 0x15,
  readSecretOrControlI2c = 0x16,
  writeSecretOrReadI2c = 0x17,
  flashWrite = 0x18,
  flashRead = 0x19,
  flashErase = 0x1A,
  writeRegisters = 0x1B,
  readRegisters = 0x1C,
  setGpioByMask = 0x1E,
  getI2cVersion = 0xFF,
};

/// A command as the camera received it.
struct ReceivedCommand {
  Command command{};
  std::vector<std::uint8_t> packet;  ///< Whole, from its length byte on.
  Clock::TimePoint time;

  /// The flash address or the register that it names; 0 when it names none.
  std::uint32_t address() const;
};

/// What becomes of a command instead of being carried out.
enum class Failure : std::uint8_t {
  noAnswer,
  badStatus,        ///< It is answered with the fault's `status`.
  malformedAnswer,  ///< Its answer announces a wrong length.
  oversizedAnswer,  ///< Its answer is longer than 8192 bytes.
  writeError,       ///< The write that completes its packet fails.
  unplug,           ///< The plug is pulled, from another thread, before it is answered.
};

/// For example `{.command = Command::flashWrite, .skip = 9}` fails the tenth flash write from now.
struct Fault {
  static constexpr std::size_t kAlways = std::numeric_limits<std::size_t>::max();

  Failure failure = Failure::badStatus;
  std::optional<Command> command;        ///< Only these commands count; all when absent.
  std::optional<std::uint32_t> address;  ///< Only commands with this flash address or register count.
  std::size_t skip = 0;                  ///< So many of them still work,
  std::size_t count = 1;                 ///< and then so many fail.
  std::uint8_t status = 128;
};

/// The simulated camera: a `Sensor` and its flash behind the wire protocol. Commands are answered at once;
/// frames follow the platform clock, and a camera that does not stream uses no CPU. Any thread.
class Camera final : public Accessory, public std::enable_shared_from_this<Camera> {
 public:
  /// Not plugged in yet. Different seeds make different cameras, with different serial numbers.
  static std::shared_ptr<Camera> make(std::uint32_t seed = 1);
  ~Camera() override;

  /// Connects the accessory, which keeps it alive, and posts the notification on this thread.
  void plugIn();

  /// Breaks the session and cuts the power, then disconnects likewise. Flash and shutter stay as they are.
  void unplug();

  /// The scene, shutter, gain, registers, ageing and factory tables.
  Sensor& sensor();

  /// The 8 MiB that hold the calibration, in the byte order of the wire.
  Flash& flash();

  /// As in the flash, without the padding.
  std::string serialNumber() const;
  std::string partNumber() const;

  bool isSessionOpen() const;
  bool isStreaming() const;

  /// The levels of the lines: 0x80 cuts the sensor's power, 0x20 releases its reset, 0x40 opens the
  /// shutter and 0x10 closes it.
  std::uint16_t gpio() const;

  /// A stepped camera sends no frame by itself, only through `step`.
  void setStepped(bool stepped);

  /// Sends the sensor's next frame and returns it; empty unless streaming with the sensor brought up.
  Data step();

  /// Sends the caller's bytes, an even number of them, as a frame; false unless streaming.
  bool sendFrame(const Data& frame);

  std::size_t framesSent() const;

  /// How many commands have arrived since the camera was made, failed ones included.
  std::size_t commandCount() const;
  std::size_t commandCount(Command command) const;

  /// The commands since the previous call, in order; the latest 8192 at most.
  std::vector<ReceivedCommand> takeCommands();

  /// Every fault counts commands by itself. When several strike at once, the first decides.
  void inject(const Fault& fault);

  /// While the SDK's output stream is full, its writes take nothing.
  void setOutputFull(bool full);

  /// Each write takes at most so many bytes; 0 is no limit.
  void cutWrites(std::size_t size);

  /// Reads of stream data give at most these numbers of bytes, in turn and over again; none is no limit.
  void cutReads(std::vector<std::size_t> sizes);

  /// While refused, no session can be made.
  void setSessionsRefused(bool refused);

  /// Sends seeded bytes that hold no packet header, or the caller's bytes, in between the packets.
  void sendGarbage(std::size_t size);
  void sendBytes(std::span<const std::uint8_t> bytes);

  /// Sets the error bit in one packet of each of the next frames.
  void breakFrames(std::size_t count = 1);

  /// Ends every fault above.
  void clearFaults();

  std::vector<std::string> protocolStrings() const override;

  /// The newest session to be opened has the camera; an older one fails from then on.
  std::shared_ptr<AccessorySession> makeSession(const std::string& protocolString) override;

 private:
  struct State;
  class Session;

  explicit Camera(std::uint32_t seed);

  std::shared_ptr<State> state_;
};

}  // namespace talov7::sim
#pragma GCC visibility pop
