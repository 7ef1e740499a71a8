#include "isp/client/calibrations.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <tuple>
#include <utility>

#include "isp/core/report.hpp"
#include "isp/core/samples.hpp"
#include "isp/core/set_up.hpp"
#include "isp/core/state_lock.hpp"
#include "isp/sensor/registers.hpp"
#include "platform/memory_file.hpp"
#include "talov7/isp/modules/dpc.hpp"
#include "talov7/isp/modules/kbc.hpp"
#include "talov7/isp/modules/ktbt.hpp"
#include "talov7/isp/modules/rmvc.hpp"
#include "talov7/isp/modules/second_calibration.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {
namespace {

constexpr int kSceneFrames = 16;

constexpr const char* kFramesStopped = "the frames stopped before it was measured";

/// The housing pattern's gradient has an entry for each block of this many pixels of a row.
constexpr std::size_t kCoverBlock = 16;

cali_status_t& flags() {
  return common_handle.cali_status;
}

/// By how many counts the high scene's average lies above the low one's.
std::int64_t meanResponse() {
  const auto total = [](const std::uint32_t* levels) {
    return std::accumulate(levels, levels + imageSamples(), std::int64_t{0});
  };
  const k_calibration_priv_handle_t& params = k_calibration_priv_handle;
  return (total(params.sum_high_vtemp) - total(params.sum_low_vtemp)) /
         static_cast<std::int64_t>(imageSamples());
}

/// Each step of the offset-code search sets the next code on the sensor while the frames come. Why a write
/// was refused is the register access's own affair, so the line says only that it was.
const char* whyNoCodeIsSet() {
  if (!canWrite(&dev_handle)) return "no register access is installed, so the sensor takes no offset code";
  return "the sensor took no offset code: the register access refused to write it";
}

std::span<std::uint8_t> deadPixelTable() {
  return {dp_table, (imageSamples() + 7) / 8};
}

/// A configured table's name for the host: a table that could not be cached is held in a memory file, whose
/// path says only its number.
std::string nameOf(const Path& file) {
  return MemoryFile::nameAt(file).value_or(file.filename().string());
}

CalibrationResult::Table deadPixelBitmap(const Path& file) {
  return {nameOf(file), file, Data::copyOf(deadPixelTable()), TableKind::deadPixels};
}

CalibrationResult::Table housingPattern(const Path& file) {
  return {nameOf(file), file, Data::copyOf(imageAt(cover_data)), TableKind::cover};
}

/// Why a black body's temperature cannot be a point of the second calibration: one that is no temperature,
/// or one that the gain's temperature table does not reach, would be fitted to the table's end.
std::optional<std::string> referenceRefusal(float celsius) {
  char text[160];
  if (!std::isfinite(celsius)) {
    std::snprintf(text, sizeof text, "reference temperature %g °C is not a finite number", celsius);
    return text;
  }
  if (celsius < -kZeroCelsius) {
    std::snprintf(text, sizeof text, "reference temperature %.2f °C lies below absolute zero (-273.15 °C)",
                  celsius);
    return text;
  }
  const std::uint16_t* table = second_calibration_priv_handle.nuc_table;
  if (table == nullptr) return std::nullopt;
  const auto celsiusAt = [](int steps) { return steps / double(kStepsPerKelvin) - kZeroCelsius; };
  const double coldest = celsiusAt(std::min(table[0], table[kNucTableEntries - 1]));
  const double hottest = celsiusAt(std::max(table[0], table[kNucTableEntries - 1]));
  if (celsius >= coldest && celsius <= hottest) return std::nullopt;
  std::snprintf(text, sizeof text,
                "reference temperature %.2f °C lies outside the gain's range, %.2f to %.2f °C", celsius,
                coldest, hottest);
  return text;
}

/// Why the two measured points gave no drift tables.
std::string whyPointsDoNotFit(const second_calibration_priv_handle_t& params) {
  constexpr const char* kShow =
      "show the camera a colder black body for the low point and a hotter one for the high point, each "
      "filling "
      "the middle of the picture at the temperature given";
  if (!(params.target_high_celsius > params.target_low_celsius)) {
    return "the high point's reference temperature is not above the low point's";
  }
  const double_point_recal_ktbt_t& measured = params.double_point_recal_ktbt;
  if (measured.low_nuc == measured.high_nuc) return std::string("both points measure the same: ") + kShow;
  return std::string("the two points do not fit their reference temperatures: ") + kShow;
}

/// What puts the tables back as they are now.
template <typename... Tables>
std::function<void()> restorerOf(Tables... tables) {
  return [copies = std::make_tuple(std::pair(tables, Data::copyOf(tables))...)] {
    std::apply([](const auto&... copy) { (fillTable(copy.second, copy.first), ...); }, copies);
  };
}

}  // namespace

void Calibrations::reset() {
  hasLowScene_ = hasHighScene_ = false;
}

CalibrationResult Calibrations::averageScene(Scene scene) {
  if (!isSetUp(k_calibration_handle)) return {};
  k_calibration_priv_handle_t& params = k_calibration_priv_handle;
  bool& measured = scene == Scene::low ? hasLowScene_ : hasHighScene_;
  measured = false;
  params.signal = scene == Scene::low ? K_SIGNAL_LOW : K_SIGNAL_HIGH;

  Session session(context_.handOver, flags().k_cali_status);
  for (int frame = 0; frame < kSceneFrames; ++frame) {
    if (!session.nextFrame()) {
      params.signal = K_SIGNAL_IDLE;
      params.low_count = params.high_count = 0;
      return CalibrationResult::failed(kFramesStopped);
    }
    k_calibration(&k_calibration_handle);
    console::log("k calibration continue");
  }
  measured = params.signal == K_SIGNAL_IDLE;
  return {measured};
}

CalibrationResult Calibrations::calculateGains() {
  if (!isSetUp(k_calibration_handle)) return {};
  // Without a cold and a warmer scene every gain would be 0, and the saved table would blind the camera.
  if (!hasLowScene_ || !hasHighScene_ || meanResponse() <= 0) return {};
  reset();
  std::function<void()> undo = restorerOf(imageAt(common_handle.k_data));
  k_calibration_priv_handle.signal = K_SIGNAL_CALCULATE;
  if (k_calibration(&k_calibration_handle) != kOk) return {};
  return {true,
          {userTable(UserFiles::kGains, Data::copyOf(imageAt(common_handle.k_data)), TableKind::gains)},
          std::move(undo)};
}

CalibrationResult Calibrations::measureOffsets() {
  if (!isSetUp(b_calibration_handle)) return {};
  b_calibration_priv_handle_t& params = b_calibration_priv_handle;
  const int total = params.wait_shutter_frame_count + params.when_shutter_frame_count;
  params.frame_count = 0;  // An interrupted cycle has left its count behind.
  bcalibration_frame_cnt = 0;
  offsetsCutShort_ = false;
  const std::uint16_t pix_average = common_handle.pix_average;
  std::function<void()> undo = [pix_average, restore = restorerOf(imageAt(b_shutter_data))] {
    restore();
    common_handle.pix_average = pix_average;
  };

  Session session(context_.handOver, flags().b_cali_status);
  do {
    if (!session.nextFrame()) return CalibrationResult::failed(kFramesStopped);
    params.signal = B_SIGNAL_CALIBRATE;
    b_calibration(&b_calibration_handle);
    console::log("b calibration continue");
  } while (++bcalibration_frame_cnt < total && !offsetsCutShort_);

  // The shutter cycle measures the offsets anew whenever the scene asks for it: the file only caches them.
  return {params.signal == B_SIGNAL_IDLE,
          {userTable(UserFiles::kOffsets, Data::copyOf(imageAt(b_shutter_data)), TableKind::offsets)},
          std::move(undo),
          true};
}

void Calibrations::cutOffsetsShort() {
  if (flags().b_cali_status == 1 && bcalibration_frame_cnt > 0) offsetsCutShort_ = true;
}

CalibrationResult Calibrations::findOffsetCodes() {
  const TQISPClientConfiger& configer = context_.configer;
  if (configer.frameWidth != kOocColumns || configer.frameHeight < static_cast<int>(kOocRows)) return {};
  std::vector<std::uint8_t> ooc_array(kOocArrayBytes);

  Session session(context_.handOver, context_.ooc_calibrating);
  int frames = 0;
  int result = kOocNotFinished;
  // Starting over on a camera that does not answer would block the calibration queue for good.
  for (; result != kOk && result != kFailed && session.nextFrame(); ++frames) {
    // The step waits for the camera. The parked frame keeps `raw_frame` as it is meanwhile.
    const StateUnlock unlock;
    result = ir_sensor_ooc_calibration(&dev_handle, raw_frame, oocFrameSize(kOocColumns, kOocRows),
                                       ooc_array.data());
  }
  if (result != kOk) {
    ooc_info_release();
    if (result == kFailed) fail({whyNoCodeIsSet(), "oocCalibration"});
    return {};
  }
  console::log("ooc index = %d", frames);
  // The codes are in the sensor already; it keeps them whether or not the file is saved.
  return {
      true, {userTable(UserFiles::kOffsetCodes, Data::copyOf(ooc_array), TableKind::offsetCodes)}, {}, true};
}

CalibrationResult Calibrations::onOneFrame(CalibrationFlag& flag, const std::function<int()>& step,
                                           CalibrationResult::Table (*table)(const Path& file),
                                           const Path& file, std::function<void()> undo, bool fileIsCache) {
  Session session(context_.handOver, flag);
  // Without a frame nothing has changed, and the ISP may be gone.
  if (!session.nextFrame()) return CalibrationResult::failed(kFramesStopped);
  std::ignore = takeLastFailure();  // an earlier failure is not this step's cause
  if (step() != kOk) {
    undo();
    const std::string cause = takeLastFailure();
    return CalibrationResult::failed("the frame gave no table" + (cause.empty() ? "" : ": " + cause));
  }
  return {true, {table(file)}, std::move(undo), fileIsCache};
}

CalibrationResult::Table Calibrations::userTable(const char* name, Data content, TableKind kind) const {
  if (std::optional<Path> file = userFiles_.path(name))
    return {name, std::move(*file), std::move(content), kind};
  return {name, userFiles_.place(name), std::move(content), kind, std::strerror(errno)};
}

CalibrationResult Calibrations::findDeadPixels() {
  const auto step = [] { return dp_auto_calibration(&dp_calibration_handle); };
  return onOneFrame(flags().dp_auto_cali_status, step, deadPixelBitmap, context_.configer.dp_table_path,
                    restorerOf(deadPixelTable()), false);
}

CalibrationResult Calibrations::markDeadPixel(std::uint16_t row, std::uint16_t column) {
  const auto step = [=] {
    console::log("please input the dead pixel row and col:");
    return dp_manual_calibration(&dp_calibration_handle, row, column);
  };
  return onOneFrame(flags().dp_manual_cali_status, step, deadPixelBitmap, context_.configer.dp_table_path,
                    restorerOf(deadPixelTable()), false);
}

CalibrationResult Calibrations::measureHousing() {
  const auto step = [] { return rmvc_calibration(&rmvc_calibration_handle); };
  // The pattern's home is the camera's flash, which the client writes from the table that this gives.
  return onOneFrame(flags().rmvc_cali_status, step, housingPattern, context_.configer.cover_d_path,
                    restorerOf(imageAt(cover_data), std::span(cover_gradient, imageSamples() / kCoverBlock)),
                    true);
}

CalibrationResult Calibrations::singlePoint(float celsius) {
  second_calibration_priv_handle_t& params = second_calibration_priv_handle;
  if (const std::optional<std::string> refusal = referenceRefusal(celsius))
    return CalibrationResult::failed("the point's " + *refusal);
  params.operation = SECOND_CAL_SINGLE_POINT;
  params.target_ctemp = celsius;
  if (const std::optional<std::string> missed = averageBlackbody()) return CalibrationResult::failed(*missed);
  if (!params.tables_valid)
    return CalibrationResult::failed(
        "the point does not fit its reference temperature, so no table was made");
  return installDrift(params.default_kt_array, params.bt_array);
}

CalibrationResult Calibrations::doublePoint(Scene scene, float celsius) {
  second_calibration_priv_handle_t& params = second_calibration_priv_handle;
  const bool low = scene == Scene::low;
  const char* point = low ? "low point" : "high point";
  // The new target must never be paired with an earlier measurement, nor a refused one with that.
  (low ? params.low_point_measured : params.high_point_measured) = false;
  if (const std::optional<std::string> refusal = referenceRefusal(celsius))
    return CalibrationResult::failed(std::string("the ") + point + "'s " + *refusal);
  if (!low && !params.low_point_measured) {
    return CalibrationResult::failed(
        "no low point has been measured for the camera's present tables: measure the low point first");
  }
  params.operation = SECOND_CAL_DOUBLE_POINT;
  params.stage = low ? SECOND_CAL_LOW_POINT : SECOND_CAL_HIGH_POINT;
  (low ? params.target_low_celsius : params.target_high_celsius) = celsius;
  if (const std::optional<std::string> missed = averageBlackbody()) {
    return CalibrationResult::failed("the " + std::string(point) + " was not measured: " + *missed);
  }
  if (low) return {true};

  params.stage = SECOND_CAL_COMPUTE;
  second_calibration_process(&second_calibration_handle, 0);
  if (!params.tables_valid) return CalibrationResult::failed(whyPointsDoNotFit(params));
  return installDrift(params.kt_array, params.bt_array);
}

std::optional<std::string> Calibrations::averageBlackbody() {
  if (!isSetUp(second_calibration_handle) || !isSetUp(ktbt_handle)) return "the ISP is not set up";
  second_calibration_priv_handle_t& params = second_calibration_priv_handle;
  params.vtemp_sum = params.nuc_sum = params.frame_cnt = 0;

  Session session(context_.handOver, flags().second_cali_status);
  for (int frame = 0; frame < kSecondCalibrationFrames; ++frame) {
    if (!session.nextFrame())
      return "the frames stopped before it had its " + std::to_string(kSecondCalibrationFrames) + " frames";
    // A single point averages the focal-plane readings; a double point keeps the first.
    if (frame == 0 || params.operation == SECOND_CAL_SINGLE_POINT) params.vtemp = ktbt_priv_handle.vtemp;
    second_calibration_process(&second_calibration_handle, 0);
    console::log("second calibration continue");
  }
  return std::nullopt;
}

CalibrationResult Calibrations::installDrift(const std::uint16_t* kt, const std::int16_t* bt) {
  if (!second_calibration_priv_handle.tables_valid) return {};
  std::function<void()> undo = restorerOf(std::span(kt_array), std::span(bt_array));
  std::copy_n(kt, kDriftEntries, kt_array);
  std::copy_n(bt, kDriftEntries, bt_array);
  return {true,
          {userTable(UserFiles::kDriftGains, Data::copyOf(kt_array), TableKind::driftGains),
           userTable(UserFiles::kDriftOffsets, Data::copyOf(bt_array), TableKind::driftOffsets)},
          std::move(undo)};
}

}  // namespace talov7::isp
