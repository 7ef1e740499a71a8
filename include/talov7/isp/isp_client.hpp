#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "talov7/isp/isp_client_configer.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The stages whose buffers a debug data fetch writes; combine them with `|`.
enum TQISPFetchAlgorithmType : std::uint64_t {
  TQISPFetchRaw = 1 << 0,
  TQISPFetchKBC = 1 << 1,
  TQISPFetchKTBT = 1 << 2,
  TQISPFetchENV = 1 << 3,
  TQISPFetchNUC = 1 << 4,
  TQISPFetchDPC = 1 << 5,
  TQISPFetchDetailExtract = 1 << 6,
  TQISPFetchSNR = 1 << 7,
  TQISPFetchDDE = 1 << 8,
  TQISPFetchPseudo = 1 << 9,
  TQISPFetchAGC = 1 << 10,  ///< Tone mapping, and brightness and contrast.
  TQISPFetchVBC = 1 << 12,
  TQISPFetchHBC = 1 << 13,
  TQISPFetchTNR = 1 << 14,
};

/// What `TQISPClient::y16RotateWithWidth` does to a frame.
enum class TQISPTransformType : std::uint64_t {
  none = 0,
  rotateRight90 = 1,  ///< Width and height swap.
  rotate180 = 2,
  rotateLeft90 = 3,  ///< Width and height swap.
  mirror = 4,        ///< Left and right swap.
};

/// The adjustable parameters of the ISP. They hold from the next frame or query on. Those without a getter
/// live in the modules: they are ignored while the ISP is not set up, and lost at its release.
class TQISPSwitchState {
 public:
  /// Whether spatial noise reduction runs; off at start.
  virtual bool snrOpened() const { return false; }
  virtual void setSnrOpened(bool /*opened*/) {}

  /// The second correction's emissivity (0 to 1), ambient temperature (°C) and target distance (m).
  virtual void setEm(float /*emissivity*/) {}
  virtual void setTa(float /*celsius*/) {}
  virtual void setTargetDistance(float /*metres*/) {}

  /// Levels of 0 to 255; 128 is neutral.
  virtual void setBrightness(std::int32_t /*level*/) {}
  virtual void setContrast(std::int32_t /*level*/) {}

  /// 1 to 4, for image and temperature map alike. The new rate is stored by a task of the ISP queue.
  virtual float zoomRate() const { return 1; }
  virtual void setZoomRate(float /*rate*/) {}

  /// False selects the dual-platform tone mapping, true the one that every set-up starts with.
  virtual void setAgc3Disable(bool /*disable*/) {}

  /// Detail enhancement, from 0 (full) to 3 (none). The setter is ignored in low gain.
  virtual std::uint64_t ddeLevel() const { return 0; }
  virtual void setDdeLevel(std::uint64_t /*level*/) {}

  /// True replaces the image chain by a plain stretch of the noise-reduced image, in which warm is dark.
  virtual bool closeAfterSNRISP() const { return false; }
  virtual void setCloseAfterSNRISP(bool /*close*/) {}

 protected:
  ~TQISPSwitchState() = default;
};

/// The ISP: raw sensor frames in; pictures and temperature maps out. One for the process.
///
/// Every operation may be called on any thread, at any time. Only `initialWithConfiger`, `releaseISP` and
/// `runISPWithRawData` wait for the ISP queue, so they must stay off a thread for which a `Respond` may wait.
/// The others wait at most for the arithmetic of one frame or set-up.
class TQISPClient final : public TQISPSwitchState {
 public:
  static TQISPClient& ispClient();

  TQISPClient(const TQISPClient&) = delete;
  TQISPClient& operator=(const TQISPClient&) = delete;

  /// The serial queue of set-up, frames and release.
  const Queue& ispQueue() const;

  /// The serial queue of the calibrations and their completions. A set-up queued here never cuts into one.
  const Queue& calQueue() const;

  // Set-up and release

  /// Sets the ISP up, in place of any earlier set-up, and returns when that is done. A calibration table
  /// that is missing (or has an empty path) leaves built-in values in place. One that is there but cannot be
  /// read, has the wrong size, does not match its digest or holds what no camera would is refused: the ISP
  /// stays released, the fault handler hears why, and the result is false. So is a geometry that no sensor
  /// has. True when the ISP is set up.
  static bool initialWithConfiger(const TQISPClientConfiger& configer);

  /// Loads the user's K, B and drift tables over the factory's. The set-up ends with this. A user table that
  /// fails its checks is set aside (renamed with ".damaged.<n>" added), the factory's table stays, and the
  /// fault handler hears of it; the two drift tables stand or fall together. Tables saved before digests
  /// existed are checked for plausibility and given one.
  static void readDataFromCalibration();

  /// What the fault handler is told of a stored calibration table that failed its checks: the operation of
  /// this class that met it (such as "initialWithConfiger" or "bCalibration"), the table's file name and
  /// path, what was wrong with it and what was done instead.
  using TableFaultHandler =
      std::function<void(const char* operation, const std::string& fileName, const Path& path,
                         const std::string& problem, const std::string& remedy)>;

  /// Installs the one handler, in place of any earlier one. It is called once for each table and incident,
  /// on the thread of the operation that met the table (set-up, `readDataFromCalibration`, `write_ooc_data`,
  /// the calibration queue for a calibration's new table), outside the ISP's lock.
  void setTableFaultHandler(TableFaultHandler handler);

  /// Tears the ISP down, if it is set up. A calibration that is waiting for a frame fails.
  static void releaseISP();

  /// The configuration of the latest set-up.
  TQISPClientConfiger ispConfiger() const;

  /// The camera's own folder below Documents/isp_cal; none while it is empty.
  std::string productCalDocumentName() const;
  void setProductCalDocumentName(std::string name);

  /// The user calibration files of the current gain and camera; nothing when their folder cannot be made.
  std::optional<Path> kDataBinPath() const;
  std::optional<Path> bDataBinPath() const;
  std::optional<Path> oocDataBinPath() const;
  std::optional<Path> ktDataBinPath() const;
  std::optional<Path> btDataBinPath() const;

  /// Has no effect on `oocDataBinPath`, which always follows the gain and the camera.
  void setOocDataBinPath(const Path& path);

  // Frames

  /// The answer to a frame, each buffer of the image window's size with two bytes a pixel: the picture (grey
  /// level in the low byte, 128 in the high byte), the temperature map in 1/16 K, and the K/B-corrected
  /// image. All three are empty while no frame since the set-up has come through both chains.
  using Respond = std::function<void(const Data& image, const Data& temperatures, const Data& corrected)>;

  /// Runs both chains on a sensor frame and calls `respond` on the ISP queue before it returns. There is no
  /// answer while the ISP is released or a B calibration runs, nor to data that is too short.
  static void runISPWithRawData(const Data& rawData, const Respond& respond);

  /// The focal-plane reading of the last frame; 0 while the ISP is released.
  std::uint16_t currentVTemp() const;

  /// The blurred-screen check's verdict on the last frame.
  bool isBlurrScreen() const;

  /// Whether a compact saturated spot shows in a frame, given as the image window of its raw samples and its
  /// K/B-corrected image. Buffers smaller than the image count as one. False before the first set-up.
  bool fireProtectCheck(std::span<const std::uint16_t> raw, std::span<const std::uint16_t> corrected) const;

  // Parameters

  bool snrOpened() const override;
  void setSnrOpened(bool opened) override;
  void setEm(float emissivity) override;
  void setTa(float celsius) override;
  void setTargetDistance(float metres) override;
  void setBrightness(std::int32_t level) override;
  void setContrast(std::int32_t level) override;
  float zoomRate() const override;
  void setZoomRate(float rate) override;
  void setAgc3Disable(bool disable) override;
  std::uint64_t ddeLevel() const override;
  void setDdeLevel(std::uint64_t level) override;
  bool closeAfterSNRISP() const override;
  void setCloseAfterSNRISP(bool close) override;

  // Temperatures

  /// Corrects a temperature of the map (°C) for emissivity, distance and ambient temperature, and stores it
  /// in kelvin. One that corrects to below -100 °C stores -100 °C, so a warmer map never corrects colder.
  /// When it cannot be corrected, as while the ISP is released, it is only converted.
  static void secondCorrectionWithRealTempC(float realTempC, float* destinationTempK);

  /// Corrects `org_temp` (°C) with a table of the caller's and stores it in kelvin. When it cannot be
  /// corrected, as without a table or with an emissivity outside 0 to 1, `org_temp` is only converted.
  static void ir_temp_correctWithDist(float dist, float ems, float hum, float ta, float tu,
                                      const std::uint16_t* correct_table, std::uint32_t table_len,
                                      float org_temp, float* new_temp);

  /// The second correction's transmittance table, which each set-up loads anew; null before the first.
  const std::uint16_t* distTable() const;

  /// Has no effect on `distTable`.
  void setDistTable(const std::uint16_t* table);

  // Display. These need no set-up and run on the caller's thread. A buffer too small for the size gives an
  // empty result. A palette has red, green and blue (0 to 255) for each of the 256 grey levels.

  /// RGBA pixels of an answered picture: in the palette's colours where the map lies from `minTemp` to
  /// `maxTemp` kelvin, and grey elsewhere.
  Data convertIRWithPseudoRGBABuffer(int width, int height, std::span<const std::uint16_t> y16Buffer,
                                     std::span<const std::uint16_t> tempY16Buffer,
                                     std::span<const std::int32_t> tableBuffer, float minTemp,
                                     float maxTemp) const;

  /// RGBA pixels of an 8-bit grey image in the palette's colours.
  Data convertIRWithPseudoGrayRGBABuffer(int width, int height, std::span<const std::uint8_t> grayBuffer,
                                         std::span<const std::int32_t> tableBuffer) const;

  /// A frame of 16-bit samples, turned or mirrored; for `none` the very buffer that was given.
  Data y16RotateWithWidth(int width, int height, TQISPTransformType transformType,
                          const Data& y16Buffer) const;

  // Calibrations. Each is queued on `calQueue`, takes its frames from `runISPWithRawData` for as long as that
  // takes, and calls its completion, if there is one, exactly once on `calQueue`. One that fails, is aborted
  // or finds the ISP released installs no table and writes no file, and its completion gets false or empty
  // data. So does one whose new tables fail their checks or cannot be saved whole with their digests (their
  // file cannot be written, or would lie in the bundle): its files keep what they held, the ISP goes back to
  // the tables it had, and the fault handler hears the file and the cause. Three tables are exceptions, since
  // their files only cache them: the B table and the offset codes, which the ISP measures for itself as it
  // runs, and the housing pattern, whose home is the camera's flash. Each of them is used as measured and its
  // calibration succeeds; a save that fails is told to the fault handler all the same.

  using Completion = std::function<void(bool success)>;
  using TableCompletion = std::function<void(const Data& table)>;

  /// The drift tables: 1201 unsigned gains (Q14) and 1201 signed offsets, 16 bits each.
  using DriftCompletion = std::function<void(const Data& kt, const Data& bt)>;

  /// Average 16 frames of a cold, and of a warm, uniform scene.
  void kLowTempCalibrationWithComletion(Completion completion);
  void kHighTempCalibrationWithComletion(Completion completion);

  /// Computes each pixel's gain (16 bits, Q15) from those two averages and saves it as "k_data.bin". It
  /// fails unless both have been taken since the set-up, and the warm scene is the warmer.
  void kTempCalibrationCalculateWithComletion(TableCompletion completion);

  /// Measures each pixel's offset on the closed shutter and saves it as "b_data.bin".
  void bCalibration(Completion completion);

  /// Whether a B calibration is taking frames.
  bool bCalibrating() const;

  /// Ends a B calibration that has already taken a frame at its next one, with the table as it stands.
  /// That is saved, and the completion gets false unless the measurement was complete.
  void unlockCalibration();

  /// Makes the running calibration, and all that are queued behind it, fail without another frame; later ones
  /// are not affected. It does not wait. Call it when the frames stop coming, or `calQueue` stays blocked.
  void abortCalibrations();

  /// Finds each pixel's offset code, over 161 frames of a uniform scene, and saves them as "ooc_data.bin".
  /// Between frames it sets codes on the sensor, so it succeeds only with a register access that writes while
  /// the frames come. The SDK client's does not, since the camera refuses register writes while it streams:
  /// through the client it ends at its first frame. As soon as a code cannot be set it gives up, with an
  /// error line and without a file.
  void oocCalibration();

  /// Sends "ooc_data.bin", if there is one that passes its checks, to the sensor, on the caller's thread.
  void write_ooc_data();

  /// Find the dead pixels from the gains, or mark one. Both give the bitmap and save it at `dp_table_path`.
  void dpAutoCalibration(TableCompletion completion);
  void dpManualAutoCalibrationWithRow(std::uint16_t row, std::uint16_t col, TableCompletion completion);

  /// Measures the housing pattern (16 bits, signed) on a uniform scene and saves it at `cover_d_path`.
  void rmvcCalibration(TableCompletion completion);

  /// Fit the drift tables to blackbodies in the middle of the image, 15 frames each: to one, or to a low and
  /// then a high one. The new tables are saved as "new_kt_data.bin" and "new_bt_data.bin". A reference
  /// temperature that is not finite, lies below absolute zero or outside the gain's temperature table, and a
  /// high point without a measured low point, fail before any frame.
  void secondCalibrationWithNewKTBTRecalSinglePoint(float celsius, DriftCompletion completion);
  void secondCalibrationWithNewKTBTRecalDoubleLowPoint(float celsius, Completion completion);
  void secondCalibrationWithNewKTBTRecalDoubleHighPoint(float celsius, DriftCompletion completion);

  /// Inside the completion of a calibration that failed: why, in words for people (empty after success).
  /// Only on `calQueue`, where the completions run.
  std::string calibrationFailure() const;

  /// Why the tables of the calibration whose completion is running could not be saved, with the cause that
  /// the failing call gave; nothing when they were saved or there were none. Only inside a completion.
  std::optional<std::string> unsavedTables() const;

  /// Deletes the user's drift tables and the configured drift, NUC-T and temperature-parameter files, except
  /// those of the bundle. The running ISP keeps its tables.
  void clearCalibrationData();

  /// A note of the host's own: the release wakes a waiting calibration whether it is set or not.
  bool isWaitingForImageCalibration() const;
  void setIsWaitingForImageCalibration(bool waiting);

  // Debug data fetch

  /// Writes the buffers of the stages in `algorithmType` (`TQISPFetchAlgorithmType` bits) for the next
  /// `fetchCount` frames to Documents/fetch_data, and calls `completion` on the ISP queue at the frame after
  /// them. During a fetch it only replaces the completion.
  void startFetchDataWithAlgorithmType(std::uint64_t algorithmType, std::uint64_t fetchCount,
                                       Task completion);

  /// The state of the running fetch; false and 0 without one. `fetchCount` is the frames written so far.
  bool isFetchingData() const;
  std::uint64_t fetchAlgorithmType() const;
  std::uint64_t fetchCount() const;
  std::uint64_t maxFetchCount() const;

 private:
  struct [[gnu::visibility("hidden")]] State;

  TQISPClient();
  ~TQISPClient() = default;

  State* state_;
};

/// Documents/isp_cal/<productName>/high or low, made when missing; nothing when it cannot be made, or when
/// the name would lead out of isp_cal.
std::optional<Path> ISPCalSandBoxDir(bool gainHigh, const std::string& productName);

/// Documents/fetch_data/high or low, made when missing; nothing when it cannot be made.
std::optional<Path> ISPCalFetchDataBoxDir(bool gainHigh);

}  // namespace talov7
#pragma GCC visibility pop
