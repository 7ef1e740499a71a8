#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "talov7/camera/errors.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/error.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

inline constexpr const char* QVCameraKitVersionString = "1.32";
inline constexpr double QVCameraKitVersionNumber = 1.32;

/// Posted, with nothing attached, when an accessory with the kit's protocol string comes or goes.
inline constexpr const char* QVCameraDidConnectNotification = "com.talov7.camerakit.didConnect";
inline constexpr const char* QVCameraDidDisconnectNotification = "com.talov7.camerakit.didDisconnect";

/// A stream mode. The camera gets the low 8 bits of format and frame rate and the low 16 of the sizes.
struct QVCameraConfig {
  std::uint64_t format = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t fps = 0;

  bool operator==(const QVCameraConfig&) const = default;
};

/// One of the camera's filters (ids 1 to 12) with its range, as the camera describes it.
struct _filterRange_t {
  std::uint8_t filterID = 0;
  std::array<std::uint8_t, 8> attribute{};
};

/// The camera's GPIO lines, as masks.
struct QVCameraGpio {
  enum : std::uint16_t {
    shutterClose = 0x10,  ///< A high pulse closes the shutter.
    sensorReset = 0x20,   ///< Low holds the sensor in reset.
    shutterOpen = 0x40,   ///< A high pulse opens the shutter.
    sensorPower = 0x80,   ///< Low powers the sensor.
  };
};

class QVCameraController;

class QVCameraControllerDelegate {
 public:
  virtual ~QVCameraControllerDelegate() = default;

  /// One whole frame, on the read queue. Nothing is read until it returns, so a command sent from here
  /// can only time out.
  virtual void cameraController(QVCameraController& /*controller*/, const Data& /*imageData*/) {}
};

/// The accessory kit: finds the camera, holds the session with it and offers its commands.
///
/// Any thread. Commands run one at a time and block their caller; the main thread keeps its loop turning
/// meanwhile. Results are `QVCameraErrorCode`s. `error` is cleared on success and filled on failure, except
/// where it is unnamed: those operations report by their code alone.
class QVCameraController {
 public:
  using Bytes = std::span<const std::uint8_t>;
  using Buffer = std::span<std::uint8_t>;

  /// The most bytes that one big-flash or bulk register command carries.
  static constexpr std::size_t kMaxTransferLength = 128;
  /// Where the vendor area, from which the big-flash operations count, starts in the big flash.
  static constexpr std::uint32_t kVendorAreaAddress = 0x8000;
  static constexpr std::size_t kFirmwareLength = 28672;
  static constexpr std::size_t kDeviceInformationLength = 128;

  /// The one controller of the process.
  static QVCameraController& sharedController();

  QVCameraController(const QVCameraController&) = delete;
  QVCameraController& operator=(const QVCameraController&) = delete;

  /// Who gets the frames.
  std::shared_ptr<QVCameraControllerDelegate> delegate() const;
  void setDelegate(std::weak_ptr<QVCameraControllerDelegate> delegate);

  // Session

  /// Names the accessory to use.
  void setupAccessoryProtocolString(std::string protocolString);

  /// Whether such an accessory is plugged in.
  bool isConnected();

  /// From a successful open until a close, or the unplugging of any accessory.
  bool sessionIsOpened() const;

  /// From a successful start until a stop or the session's end.
  bool isStreaming() const;

  /// Opens the session and reads the camera's stream modes and filters; the session stays open when only
  /// the reading fails. An open session is left as it is.
  int openSession(ErrorOut error);

  /// Stops a running stream and closes the session. Always 0.
  int closeSession();

  /// The stream modes that the camera reported when the session was opened.
  std::vector<QVCameraConfig> configs() const;

  // Stream and picture

  /// Sets the stream mode and switches the stream on; refused while streaming. Frames go to the delegate.
  int startStreaming(const QVCameraConfig& config, ErrorOut error);

  /// The stream counts as stopped afterwards, whatever the result.
  int stopStreaming(ErrorOut error);

  /// Tell the camera to mirror, or to flip, its picture; also while streaming.
  int setMirror(ErrorOut error);
  int setFlip(ErrorOut error);

  /// Fills in the attributes of the filter that `range` names. Sends no command.
  int getFilterRange(_filterRange_t& range, ErrorOut error);
  int setFilterValue(std::uint8_t filterID, std::uint16_t value, ErrorOut error);

  // Small flash: 1024 bytes, at most 32 at a time. Refused while streaming.

  std::optional<Data> spiRead(std::uint64_t address, std::uint64_t length, ErrorOut error);
  int spiWrite(std::uint64_t address, const Data& data, ErrorOut error);
  int spiErase(ErrorOut error);

  /// Reads or replaces the firmware image, which has exactly `kFirmwareLength` bytes.
  int getFirmwareBinary(Buffer buffer);
  int setFirmwareBinary(Bytes image);

  // Big flash: addresses within the vendor area, at most `kMaxTransferLength` bytes at a time. Refused
  // while streaming.

  /// Exactly `length` bytes; those that the camera left out are zero.
  std::optional<Data> bigFlashReadVendor(std::uint64_t address, std::uint64_t length, ErrorOut error);
  int bigFlashWriteVendor(std::uint64_t address, const Data& data, ErrorOut error);

  /// Erases the 32 KB block at the address.
  int bigFlashEraseVendorBlock(std::uint64_t address, ErrorOut error);

  // Sensor registers

  /// Single writes, which also go through while streaming.
  int setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut);
  int setVendorRegisterByWord(std::uint16_t address, std::uint16_t value, ErrorOut);

  /// At most `kMaxTransferLength` bytes, and refused while streaming. A read gives exactly `length` bytes.
  int setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error);
  std::optional<Data> getVendorRegisters(std::uint64_t address, std::uint64_t length, ErrorOut error);

  // GPIO lines (`QVCameraGpio`), which also work while streaming

  int setVendorGpio(std::uint16_t value, ErrorOut);

  /// Sets the lines of the mask to their bits in the value.
  int controlGpiobyMask(std::uint16_t mask, std::uint16_t value, ErrorOut);

  /// Pulses one of the two shutter lines for `delay` milliseconds; fails when either edge does.
  int controlShutterOnOff(std::uint16_t mask, std::int32_t delay, ErrorOut);
  int controlSensorPowerOn(bool on, ErrorOut);
  int controlSensorReset(bool held, ErrorOut);

  // Vendor data

  /// Sends the first `count` (at most 16) two-byte entries; vendor packets are register tables from now on.
  /// Bad arguments give `failure` and are the only case that fills `error`.
  int setVendorTable(std::uint8_t count, Bytes entries, ErrorOut error);

  /// Copies at most `*count` bytes of the last register table received and sets `*count` to their number.
  int getVendorTable(std::uint8_t* count, std::uint8_t* buffer);

  /// Reads or writes the 1 to 16 bytes kept under an identifier of 4 bytes.
  int getVendorEncryptionData(Bytes id, Buffer buffer);
  int setVendorEncryptionData(Bytes id, Bytes data);

  /// Fills a buffer of at least `kDeviceInformationLength` bytes with the camera's description of itself.
  int getDeviceInformation(Buffer buffer);

  int I2cGetVersion(std::uint16_t* version);

  /// Starts or ends the camera's sending of I2C vendor frames.
  int I2cControlSuccessiveVendorData(bool enable, std::uint8_t flag);

  /// Copies at most `*dataLength` bytes of the last I2C vendor frame and sets `*dataLength` to their
  /// number; `failure` when there is nothing to copy.
  int I2cGetSuccessiveVendorData(std::uint8_t* buffer, std::uint16_t* dataLength);

 private:
  struct [[gnu::visibility("hidden")]] State;

  QVCameraController();
  ~QVCameraController();

  std::unique_ptr<State> state_;
};

/// A hex dump with 16 bytes to the line, between two line breaks.
std::string stringFromBuffer(std::span<const std::uint8_t> bytes);

/// Does nothing: the kit keeps no trace.
void xTraceInit();

}  // namespace talov7
#pragma GCC visibility pop
