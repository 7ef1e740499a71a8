#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "talov7/camera/image_handle_interface.hpp"
#include "talov7/client/client_configer.hpp"
#include "talov7/client/measure_response.hpp"
#include "talov7/client/setting_facade.hpp"
#include "talov7/platform/error.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/platform/image.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The errors of the client's calibrations. The "info" entry of `userInfo` says what happened, and
/// `localizedDescription()` carries it.
inline constexpr const char* kCalibrationErrorDomain = "Calibration Error";
inline constexpr int kCalibrationNotStreaming = -100;
/// The measurement gave no usable tables: a reference temperature that is no temperature or outside the
/// gain's range, a high point without a low point, both points alike, frames that stopped, and so on.
inline constexpr int kCalibrationNotMeasured = -101;
/// No usable copy of a calibration table: neither cached, nor in the camera's flash, nor in the bundle. The
/// description names the table's file.
inline constexpr int kCalibrationTableUnusable = -102;
/// The calibration measured its table but cannot save it; the description names the file and the cause.
inline constexpr int kCalibrationNotSaved = -103;

/// The SDK's front door: one for the process. A host calls `setConfiger`, adds an observer, starts the
/// stream and runs a shutter cycle, and keeps the `MainLoop` running.
///
/// Every operation may be called on any thread. Completions and progress callbacks may be empty.
class TQClient final : public TQSettingFacade, public TQISPImageHandleInterface {
 public:
  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  /// Called on the camera queue after each calibration file, with whether the camera's flash had to be read
  /// so far, and the fraction done. Like all that runs on that queue, it must not wait for the main queue.
  using Progress = std::function<void(bool readFromFlash, float fraction)>;

  /// A temperature map: samples in 1/16 K, row after row.
  using TemperatureMap = std::span<const std::uint16_t>;

  static TQClient& client();

  /// The SDK's version.
  std::string version() const;
  bool enableInnerSDK() const { return false; }

  /// "°C", "K" or "°F" for the stored unit; empty for an unknown one.
  static std::string tempUnit();

  /// Switches the file log in Documents/log; off at first.
  bool enableLogcat() const;
  void setEnableLogcat(bool enabled);

  // Configuration

  /// Installs a frame configuration (the default one for null), which must not change afterwards, and
  /// clears the shot buffers. No stream starts and no event arrives before the first call.
  static void setConfiger(std::shared_ptr<const TQClientConfigerParam> configer);
  std::shared_ptr<const TQClientConfigerParam> configer() const;

  /// The step of `setConfiger` that configures the camera and makes the client its observer.
  void initailCameraConfiger(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t fps);

  std::int32_t fps() const { return configer()->fps(); }
  std::int32_t pixelWidth() const { return configer()->pixelWidth(); }
  std::int32_t pixelHeight() const { return configer()->pixelHeight(); }
  std::int32_t cropPixelWidth() const { return configer()->cropPixelWidth(); }
  std::int32_t cropPixelHeight() const { return configer()->cropPixelHeight(); }

  // Stream

  /// The serial queue on which starts, stops, gain switches and flash rewrites take their turns.
  const Queue& cameraQueue() const;

  /// Provides the calibration files, brings the sensor up and starts the stream, in place of a running one.
  /// Returns at once and completes on the main queue. Temperatures are valid after a shutter cycle. Fails
  /// with `kCalibrationTableUnusable`, the stream stopped, when a calibration table has no usable copy.
  void startStream(Completion completion, Progress progress = nullptr);

  /// Stops the stream and closes the session; a shutter cycle or calibration under way ends with failure.
  /// Returns at once and completes on the main queue, with the error of the stop, if any.
  void stopStream(Completion completion);

  static bool isStreaming();
  static bool isSessionOpened();
  static bool isDeviceConnect();
  bool isEnterBackground() const;

  /// The serial and part number as they stand in the flash, with their padding of zero bytes; nothing
  /// before a start has read them, and after a disconnect.
  std::optional<std::string> sn() const;
  std::optional<std::string> pn() const;

  // Gain

  /// The gain that the camera is in, or starts in next: true for high (to 150 °C), false for low.
  static bool gainStatus();
  static void setGainStatus(bool high);

  /// Switches the sensor's gain and restarts the stream. Returns at once and completes on the camera queue.
  /// `KWCameraService::switchISPGain` adds the shutter cycles that the new gain needs. Fails like
  /// `startStream` when a table of the new gain has no usable copy, and then leaves the gain alone and the
  /// stream stopped.
  void cameraSetGainMode(bool high, Completion completion, Progress progress = nullptr);

  /// Whether the gain follows the scene by itself; off at first.
  bool enableAutoGain() const;
  void setEnableAutoGain(bool enabled);

  // Shutter

  /// Runs a shutter cycle, which renews each pixel's offset; the display stands still meanwhile. The
  /// completion gets false when the cycle was refused (another one runs, or burn protection holds the
  /// shutter), failed or was cut short. It runs on the main queue, except after a shutter that did not close.
  /// While the stream is not running nothing happens, and it is never called.
  void openShutter(std::function<void(bool done)> completion);

  /// Only moves the shutter. Blocks for the 40 ms of the pulse and completes before it returns.
  void takeShutterOpened(bool open, const Completion& completion);

  /// Shutter cycles 0, 3, 10 and 15 s from now, for a sensor that is still warming up.
  void startShutterPlan();
  void stopShutterPlan();

  /// Whether a sun-like spot closes the shutter (see `didFireProtectOpend`); off at first.
  bool enableFireProtect() const;
  void setEnableFireProtect(bool enabled);

  /// Lets go of a shutter that burn protection has closed, with a shutter cycle.
  void resetFireProjecting();

  // Picture. Changes show from the next frame on.

  TQPseudoMode currentPseudoMode() const;
  void setCurrentPseudoMode(TQPseudoMode mode);

  /// What lies outside these limits, in the stored unit, stays grey. Unlimited at first.
  float minTemp() const;
  float maxTemp() const;
  void setMinTemp(float temperature);
  void setMaxTemp(float temperature);

  /// Levels of 0 to 255, 128 at first; any other value is ignored.
  std::int32_t v_brightness() const;
  std::int32_t v_contrast() const;
  void setV_brightness(std::int32_t level);
  void setV_contrast(std::int32_t level);

  /// While true no processed frame is delivered. Shutter cycles set and clear it.
  bool frozenImage() const;
  void setFrozenImage(bool frozen);

  /// Only kept for the host; true at first.
  bool agc3Disable() const;
  void setAgc3Disable(bool disable);

  /// The image samples and the temperature map of the latest frame, unrotated; zeros before the first. They
  /// change together, on the main queue.
  Data shotIRBuffer() const;
  Data shotTempBuffer() const;

  /// Stores the size of the display image for a rotation (nothing for an unknown one) and returns the turn:
  /// 1 a quarter to the right, 2 a half, 0 a quarter to the left, -1 none.
  std::int32_t settingRotateToISPRotateUpdateImageSize(TQIRRotationType rotation,
                                                       std::int32_t* realPixelWidth,
                                                       std::int32_t* realPixelHeight) const;

  // Temperatures

  /// What the queries correct for: at first 1, 25 °C and 0.25 m. The maps themselves stay uncorrected.
  float v_emissivity() const;
  float v_environmental_temperature() const;
  float v_target_distance() const;
  /// Each value is kept as given. One outside the range that the correction is made for (emissivity above 0
  /// and up to 1, surroundings from -43.15 to 599.85 °C, distance from 0 to 1000 m) is printed and logged
  /// once, at warning level, with what the readings will do.
  void setV_emissivity(float emissivity);
  void setV_environmental_temperature(float celsius);
  void setV_target_distance(float metres);

  /// The mean of the 3 × 3 pixels around a point, without the hottest and the coldest. Like the next two it
  /// cuts coordinates to whole pixels and gives nothing for a place outside the map. While no ISP is set up,
  /// the answer is uncorrected.
  std::optional<TQTempMeasureResponse> getPointTempWithImagePoint(Point imagePoint, std::uint64_t imageWidth,
                                                                  std::uint64_t imageHeight,
                                                                  TemperatureMap imageBuffer) const;

  /// The pixels between two different ends.
  std::optional<TQTempMeasureResponse> getLineTempWithImageStartPoint(Point startPoint, Point endPoint,
                                                                      std::uint64_t imageWidth,
                                                                      std::uint64_t imageHeight,
                                                                      TemperatureMap imageBuffer) const;

  /// The pixels between two opposite corners, without the right and the bottom edge. Both corners must be
  /// pixels of the map.
  std::optional<TQTempMeasureResponse> getRectTempWithImageStartPoint(Point startPoint, Point endPoint,
                                                                      std::uint64_t imageWidth,
                                                                      std::uint64_t imageHeight,
                                                                      TemperatureMap imageBuffer) const;

  // Calibrations of the current gain. Without a running stream they fail at once, on the caller's thread;
  // otherwise they complete on the main queue, with the first step that failed. A rewrite of the flash holds
  // up the main queue, tries to put the old bytes back when it fails, and restarts the stream either way.
  // They measure whatever the sensor sees, a closed shutter too: stop the shutter plan first.

  /// Measures a blackbody of that temperature in the middle of the image as the low point. A temperature
  /// that is not finite, lies below absolute zero or outside the gain's range fails before any frame, with
  /// `kCalibrationNotMeasured` and a description that says so.
  void secondCalibrationWithDoubleLowPoint(float celsius, const Completion& completion);

  /// Measures the high point, writes the new drift tables to the camera and ends with a shutter cycle.
  /// Without a low point measured for the current tables it fails before any frame. When the tables cannot be
  /// saved it fails with `kCalibrationNotSaved`, and the camera keeps its tables.
  void secondCalibrationWithDoubleHighPointTemp(float celsius, const Completion& completion);

  /// Measures the housing pattern on a uniform scene, writes it to the camera and ends with a shutter cycle.
  /// The camera's flash is its home: a cache that cannot be written is only told to the observers.
  void rmvcCalibration(const Completion& completion);

  /// Puts the factory's temperature tables back into the camera and deletes the calibration files.
  void clearCalibrationDataWithCompletion(Completion completion);

  /// Deletes the user's drift tables and those cached files that a calibration can change, so that the next
  /// start reads them from the camera.
  void clearCalibrationData();

  // The camera's flash and registers. These block until the camera has answered.

  /// Up to 20,480 bytes of the host's own. Both open the session if need be, and fail while streaming.
  void oemFlashWrite(const Data& data, ErrorOut error);
  std::optional<Data> oemFlashRead(ErrorOut error, std::uint64_t length);

  /// Stops the stream, reads up to 128 registers and starts the stream, also when it was not running.
  std::optional<Data> getVendorRegisters(std::uint64_t address, std::uint64_t length, ErrorOut error);

  /// True on success. Only the single write goes through while streaming.
  bool setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut error);
  bool setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error);

  // Calibration files. Starts and gain switches do this by themselves.

  /// Finds each file of the gain in this camera's cache, else in its flash, else in the bundle, each checked
  /// for its size, digest and plausibility; a cached file without a digest is compared with the flash's copy.
  /// A cached file that fails is set aside (".damaged.<n>" added to its name) and read again from the flash;
  /// a flash copy that cannot be cached answers from memory until the stream stops. Each table that fails,
  /// each table that cannot be cached and each default that stands in is reported through
  /// `didRejectCalibrationTable`. It blocks, and leaves the stream stopped and the session open. It
  /// fails when no session opens, and with `kCalibrationTableUnusable` when a table has no usable copy;
  /// otherwise it passes on the last error met.
  void getFlashDataFilePath(bool high, const Completion& completion, const Progress& progress);

  /// The files found last; empty before.
  Path ktPath() const;
  Path btPath() const;
  Path nuctPath() const;
  Path kPath() const;
  Path dpPath() const;
  Path rmvcPath() const;
  Path tempparamPath() const;
  Path smartDataPath() const;
  Path oocPath() const;

  /// The name of this camera's folders in the sandbox; "General" until a camera has been identified.
  std::string productCalDocumentName() const;

  /// Rebuilds the ISP from those files. It waits for the ISP queue, so not on the main thread while
  /// streaming.
  void setISPGainMode(bool high);

  /// Where a host may put a high-gain ISP configuration of its own; "isp_L.json" beside it serves low gain.
  Path ispJsonFullPath() const;

  // Photos

  /// Saves the image in the media library as a JPEG, with the known location, and as a PNG. It blocks, and
  /// completes with the JPEG's path, or with nothing when there is no image or the save failed.
  void takeShotByImage(const std::optional<Image>& image,
                       const std::function<void(const std::optional<Path>& path)>& completion);

  /// The moment in whole milliseconds since 1970, as photos are named.
  static std::string generatedTransportID(std::chrono::system_clock::time_point date);

  // The camera facade's messages to the client.

  void didReceiveConnectNotification() override;
  void didReceiveDisconnectNotification() override;
  void didEnterBackgroundNotification() override;
  void didEnterForegroundNotification() override;
  void didReceivedImageData(const Data& imageData) override;

 private:
  friend class KWCameraService;
  struct [[gnu::visibility("hidden")]] State;

  TQClient();

  void runStart(Completion completion, const Progress& progress);
  void runGainSwitch(bool high, const Completion& completion, const Progress& progress);
  void queueISPRebuild(bool high);
  static void endWaitsForFrames();

  void identifyCamera(ErrorOut error);

  /// Tells the host, through the log and its observers, of a calibration table that failed its checks; the
  /// log line names `function`, the operation that met it.
  void reportTableFault(const char* function, const std::string& fileName, const Path& path,
                        const std::string& problem, const std::string& remedy);

  void processFrame(const Data& raw);
  void deliverFrame(const Data& raw, const Data& image, const Data& temperatures, const Data& corrected);
  void feedAutomation(const Data& raw, const Data& temperatures, const Data& corrected);

  void writeBack(std::function<std::optional<Error>()> rewrite, std::optional<Duration> shutterCycleDelay,
                 Completion completion);

  State* const state_;
};

/// Documents/flash_data/<deviceFolder>/high or low, made when missing; nothing when it cannot be made.
std::optional<Path> FlashDataSandBoxDir(bool gainHigh, const std::string& deviceFolder);

/// The sensor register access that the client installs in the ISP. The write gives 0 or, as while
/// streaming, -1, so that `TQISPClient::oocCalibration` cannot succeed through it; the read always gives -1.
int ooc_write(std::uint16_t address, const std::uint8_t* bytes, std::uint32_t length);
int ooc_read(std::uint16_t address, std::uint8_t* bytes, std::uint32_t length);

}  // namespace talov7
#pragma GCC visibility pop
