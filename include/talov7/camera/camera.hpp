#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "talov7/camera/camera_controller.hpp"
#include "talov7/camera/image_handle_interface.hpp"
#include "talov7/camera/serial_queue.hpp"
#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The accessory protocol that the camera speaks.
inline constexpr const char* kCameraProtocolString = "com.talov7.camera";

/// The stream that the facade asks for, and the accessory that it asks.
struct TQISPCameraConfiger {
  std::uint64_t width = 260;
  std::uint64_t height = 204;
  std::uint64_t fps = 25;
  std::uint64_t format = 1;
  std::string protocolString = kCameraProtocolString;
};

/// The camera as the SDK sees it: session, stream, sensor bring-up, gain, shutter, flash and events.
/// Unless the host declares background modes, stream and session end when the app enters the background
/// and are restored when it returns.
///
/// Any thread. Operations block their caller until the camera has answered, and return a
/// `QVCameraErrorCode`. Errors are the kit's, except where another domain is named.
class TQISPCamera {
 public:
  using Observer = std::shared_ptr<TQISPImageHandleInterface>;
  using ShutterCompletion = std::function<void(int code, const std::optional<Error>& error)>;

  /// The one facade of the process.
  static TQISPCamera& camera();
  static QVCameraController& qvCameraController();

  TQISPCamera(const TQISPCamera&) = delete;
  TQISPCamera& operator=(const TQISPCamera&) = delete;

  /// The host's bundle identifier.
  static std::string tqErrorDomain();

  /// Moves the error, if there is one, into `tqErrorDomain`.
  static void convertQVErrorToTQError(ErrorOut error);

  // Session and stream. Their errors are in `tqErrorDomain`.

  /// Stores the configuration (the default for nothing) and gives the kit its protocol string. No session
  /// opens before the first call.
  static void setConfiger(const std::optional<TQISPCameraConfiger>& configer);
  TQISPCameraConfiger configer() const;

  static std::int64_t openSession(ErrorOut error);
  static std::int64_t closeSession();
  static std::int64_t startStream(ErrorOut error);
  static std::int64_t stopStream(ErrorOut error);

  static bool deviceConnected();

  /// Whether the kit's session is open.
  static bool sessionOpend();

  /// Whether the last open succeeded, with no close or disconnect since.
  bool sessionOpened() const;

  /// Whether the last start succeeded or the last stop failed, with no close or disconnect since.
  static bool streamOpened();
  bool streamOpend() const;

  // Sensor

  /// True for high gain, as at first. Setting it sends nothing: it counts from the next bring-up.
  static bool gainStatus();
  static void setGainStatus(bool high);

  /// Brings the sensor up: power, reset, the start-up registers, the gain's table and the factory trims.
  /// It stops at the first register write that fails, and reports by its code alone.
  static std::int64_t setCameraFWConfiger(ErrorOut error);

  /// Stops the stream, power-cycles the sensor, brings it up in the gain, runs `writeOOC` if given and
  /// starts the stream. The result is the bring-up's failure, or else the start's, in `tqErrorDomain`.
  std::int64_t switchGainMode(bool high, const Task& writeOOC, ErrorOut error);

  /// The factory data file of each gain, which holds the sensor's trims. Without one they are not written.
  std::optional<Path> h_smartDataPath() const;
  std::optional<Path> l_smartDataPath() const;
  void setH_smartDataPath(std::optional<Path> path);
  void setL_smartDataPath(std::optional<Path> path);

  /// Runs on the way back from the background, between the bring-up and the restart of the stream.
  Task enterForegrourdOOCWriteBlock() const;
  void setEnterForegrourdOOCWriteBlock(Task block);

  /// The kit's operations of the same names.
  std::int64_t controlSensorPowerOn(bool on, ErrorOut error);
  std::int64_t controlSensorReset(bool held, ErrorOut error);
  std::int64_t setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut error);
  std::int64_t setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error);
  std::optional<Data> getVendorRegisters(std::uint64_t address, std::uint64_t length, ErrorOut error);

  // Shutter

  /// Opens or closes the shutter with a pulse of 40 ms. Before it returns it calls the completion, if given,
  /// with the code of the pulse's first write to fail (or 0) and no error object.
  void takeShutterOpened(bool open, const ShutterCompletion& completion);

  /// The state last asked for; closed at first.
  static bool shutterOpened();

  // Big flash, by the camera's own addresses and of any length. Refused while streaming. `deanSwitch`
  // exchanges the two bytes of every pair.

  /// All `length` bytes, or else nothing and the error `kFlashReadErrorCode`. Success leaves `error` alone.
  std::optional<Data> bigFlashReadVendor(std::uint64_t address, std::uint64_t length, ErrorOut error,
                                         bool deanSwitch = true);

  /// Writes into erased flash. It stops at the first chunk that fails and returns that chunk's code.
  std::int64_t bigFlashWriteVendor(std::uint64_t address, const Data& data, ErrorOut error,
                                   bool deanSwitch = false);

  /// Erases the 32 KB block at the address.
  std::int64_t bigFlashErase(std::uint64_t address, ErrorOut error);

  // Observers. They are held strongly, each at most once, and hear every event in the order of their
  // adding. A change waits for the events before it, unless an observer makes it from inside a message.

  void addObserver(const Observer& observer);
  void removeObserver(const Observer& observer);
  void removeAllObservers();
  std::vector<Observer> observers() const;
  void setObservers(const std::vector<Observer>& observers);

  /// Where the observers are called. Setting null does nothing.
  std::shared_ptr<TQISPSerialQueue> observerQueue() const;
  void setObserverQueue(std::shared_ptr<TQISPSerialQueue> queue);

 private:
  struct [[gnu::visibility("hidden")]] State;

  TQISPCamera();
  ~TQISPCamera();

  std::int64_t p_setAllConfigation(ErrorOut error);
  std::int64_t p_switchGain(bool high, ErrorOut error);

  void didEnterBackgroundNotification();
  void willEnterForegroundNotification();

  std::unique_ptr<State> state_;
};

}  // namespace talov7
#pragma GCC visibility pop
