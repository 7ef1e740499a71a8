// The adjustable parameters, and the correction of single temperatures.

#include <cmath>

#include "isp/client/state.hpp"
#include "talov7/ir/ir_util.hpp"
#include "talov7/isp/modules/agc.hpp"
#include "talov7/isp/modules/bc.hpp"
#include "talov7/isp/modules/second_correction.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using namespace isp;

/// A rate this near to 1 or to the largest zoom snaps to it.
constexpr double kLowestZoom = 1.001;
constexpr double kHighestZoom = 3.999;

/// A corrected temperature is never exactly 0 °C. One below the range answers the range's floor: the object
/// is that cold or colder, and a warmer map never reads colder.
constexpr double kNearZeroCelsius = 0.01;
constexpr float kInPlaceOfZero = 0.001F;
constexpr float kFloorCelsius = -100;

void setSecondCorrection(const char* setter, std::uint32_t id, float value) {
  console::log("%s %g", setter, value);
  const StateLock lock;
  if (isp_module_handle_t* handle = moduleAt(Slot::second_correction)) {
    second_correction_set_param(handle, id, &value);
  }
}

void setLevel(const char* setter, std::uint32_t id, std::int32_t level) {
  const StateLock lock;
  const auto lowWord = static_cast<std::uint16_t>(level);
  bc_set_param(moduleAt(Slot::bc), id, &lowWord);
  console::log("%s %d", setter, level);
}

float toKelvin(float celsius) {
  return static_cast<float>(celsius + kZeroCelsius);
}

}  // namespace

bool TQISPClient::snrOpened() const {
  return state_->snrOpened;
}

void TQISPClient::setSnrOpened(bool opened) {
  state_->snrOpened = opened;
}

bool TQISPClient::closeAfterSNRISP() const {
  return state_->closeAfterSNRISP;
}

void TQISPClient::setCloseAfterSNRISP(bool close) {
  state_->closeAfterSNRISP = close;
}

void TQISPClient::setEm(float emissivity) {
  setSecondCorrection("setEm", SECOND_COR_EMS, emissivity);
}

void TQISPClient::setTa(float celsius) {
  setSecondCorrection("setTa", SECOND_COR_TA, celsius);
}

void TQISPClient::setTargetDistance(float metres) {
  setSecondCorrection("setTargetDistance", SECOND_COR_DIST, metres);
}

void TQISPClient::setBrightness(std::int32_t level) {
  setLevel("setBrightness", BC_BRIGHTNESS_LEVEL, level);
}

void TQISPClient::setContrast(std::int32_t level) {
  setLevel("setContrast", BC_CONTRAST_LEVEL, level);
}

float TQISPClient::zoomRate() const {
  const StateLock lock;
  return state_->context.zoomRate;
}

void TQISPClient::setZoomRate(float rate) {
  if (std::isnan(rate) || rate < kLowestZoom) rate = 1;
  if (rate > kHighestZoom) rate = kMaxZoom;
  // Between frames, so that the zoom and the crop after it see the same rate.
  state_->ispQueue.async([state = state_, rate] {
    const StateLock lock;
    state->context.zoomRate = rate;
  });
}

void TQISPClient::setAgc3Disable(bool disable) {
  const StateLock lock;
  if (!state_->chains) return;
  installPaths(state_->context.configer);
  (disable ? init_agc_handle_2 : init_agc_handle_3)(image_frame1, image_frame2);
  registerModule(Slot::agc, agc_handle);
}

std::uint64_t TQISPClient::ddeLevel() const {
  const StateLock lock;
  return state_->context.ddeLevel;
}

void TQISPClient::setDdeLevel(std::uint64_t level) {
  const StateLock lock;
  if (!state_->context.configer.gainHigh) return;
  state_->context.ddeLevel = level;
  if (state_->chains) state_->chains->dde.applyLevel(level);
}

const std::uint16_t* TQISPClient::distTable() const {
  const StateLock lock;
  return second_correction_priv_handle.correct_table;
}

void TQISPClient::setDistTable(const std::uint16_t* /*table*/) {}

void TQISPClient::secondCorrectionWithRealTempC(float realTempC, float* destinationTempK) {
  if (destinationTempK == nullptr) return;
  // A correction that fails leaves its result unwritten, and then the value passes as it was measured.
  float celsius = NAN;
  {
    const StateLock lock;
    second_correction_process(moduleAt(Slot::second_correction), 0, realTempC, &celsius);
  }
  const bool corrected = std::isfinite(celsius);
  if (!corrected) celsius = realTempC;
  if (std::fabs(celsius) < kNearZeroCelsius) celsius = kInPlaceOfZero;
  // The line shows answers within the range only.
  if (celsius >= kFloorCelsius) {
    console::log("%g", celsius);
  } else if (corrected) {
    celsius = kFloorCelsius;
  }
  *destinationTempK = toKelvin(celsius);
}

void TQISPClient::ir_temp_correctWithDist(float dist, float ems, float hum, float ta, float tu,
                                          const std::uint16_t* correct_table, std::uint32_t table_len,
                                          float org_temp, float* new_temp) {
  if (new_temp == nullptr) return;
  const int result =
      RUZuzeUtil::ir_temp_correct(dist, ems, hum, ta, tu, correct_table, table_len, org_temp, new_temp);
  *new_temp = toKelvin(result == 0 ? *new_temp : org_temp);
}

}  // namespace talov7
