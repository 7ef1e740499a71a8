// Building the ISP for a gain, the parameters that outlive each build, and the ISP's way to the sensor.

#include <cmath>
#include <cstdio>
#include <string>

#include "client/state.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/support/asserts_util.hpp"

namespace talov7 {
namespace {

using flash::Item;

const char* configurationName(bool high) {
  return high ? "isp_H.json" : "isp_L.json";
}

// The host's file in the caches folder wins over the bundle's. With neither, the path is empty.
Path configurationFile(bool high) {
  Path hostsOwn = sandbox::caches() / configurationName(high);
  if (files::exists(hostsOwn)) return hostsOwn;
  return KWAssertsUtil::jsonPathNamed(configurationName(high)).value_or(Path());
}

// The camera's own tables come from `calibration`, the rest from the bundle, where a file that is
// not found gives an empty path. X counts rows and Y columns here, so the start X is the first
// row. imageWindowOf in frames.cpp cuts the same window from the same constants, and the two must
// agree for the fire check to compare matching pixels.
TQISPClientConfiger configerFor(bool high, CalibrationFiles calibration) {
  const char* secondCorrectionTable = high ? "V7-3.2mm-H-V16.bin" : "V7-3.2mm-L-V16.bin";
  return {
      .gainHigh = high,
      .frameWidth = SensorGeometry::kFrameWidth,
      .frameHeight = SensorGeometry::kFrameHeight,
      .cropRowStartX = SensorGeometry::kFirstRow,
      .cropRowStartY = SensorGeometry::kFirstColumn,
      .cropRowSize = SensorGeometry::kImageHeight,
      .cropColSize = SensorGeometry::kImageWidth,
      .nuc_t_path = calibration[Item::nucT],
      .bt_path = calibration[Item::bt],
      .kt_path = calibration[Item::kt],
      .k_path = calibration[Item::k],
      .cover_d_path = calibration[Item::cover],
      .dp_table_path = calibration[Item::deadPixels],
      .tau_path = KWAssertsUtil::binPathNamed("tau.bin", high).value_or(Path()),
      .json_path = configurationFile(high),
      .second_cor_version2_tau_path =
          KWAssertsUtil::binPathNamed(secondCorrectionTable, high).value_or(Path()),
      .tempparam_path = calibration[Item::tempParams],
      .gamma_path = KWAssertsUtil::binPathNamed("gamma.bin").value_or(Path()),
  };
}

/// A line that the host must see whether or not it has registered a logger: printed, and logged.
void tellHost(KWLogLevel level, KWLogFlag flag, const char* function, const std::string& line) {
  // The line is passed as an argument, not as the format, so a percent sign in a path or message
  // is printed as it stands.
  console::log("%s", line.c_str());
  WKLog::log(true, line, level, flag, 0, __FILE__, function, __LINE__, {});
}

// The ranges that the temperature correction is made for. The values are kept as given all the same, so a
// host that sets one outside learns, once, what its readings will do.

constexpr float kColdestSurroundings = 230 - 273.15F;  ///< The camera's scene words end there.
// In °C the two limits come to -43.15 and 599.85.
constexpr float kHottestSurroundings = 873 - 273.15F;
constexpr float kFarthestTarget = 1000;  ///< The last distance of the correction's transmittance table.

// %g keeps six significant digits and drops trailing zeros, so 0.95 reads "0.95" and 1000 reads
// "1000". The longest such text fits well within the buffer.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Gives nothing when the value is in range. The test asks for being inside, not outside, so NaN
// fails it and gets the note too; 0 is out and 1 is in.
std::optional<std::string> emissivityNote(float emissivity) {
  if (emissivity > 0 && emissivity <= 1) return std::nullopt;
  return "emissivity " + number(emissivity) +
         " lies outside its range, above 0 and up to 1: the readings come back uncorrected, as the map has "
         "them, until it is set within";
}

std::optional<std::string> surroundingsNote(float celsius) {
  if (celsius >= kColdestSurroundings && celsius <= kHottestSurroundings) return std::nullopt;
  const std::string what = "environmental temperature " + number(celsius) + " °C ";
  // NaN fails both comparisons above and arrives here, where it needs its own wording because its
  // effect on the readings differs.
  if (std::isnan(celsius)) return what + "is not a number: the readings come back uncorrected";
  char range[64];
  std::snprintf(range, sizeof range, "%.2f to %.2f °C", kColdestSurroundings, kHottestSurroundings);
  return what + "lies outside " + range +
         ": the readings are corrected for it as given, which puts them far off (down to -100 °C)";
}

std::optional<std::string> distanceNote(float metres) {
  if (metres >= 0 && metres <= kFarthestTarget) return std::nullopt;
  const std::string what = "target distance " + number(metres) + " m ";
  // NaN is not below 0 either, so it passes this test and is caught by the isnan check further
  // down. What is left after that is beyond the farthest distance, infinity included.
  if (metres < 0)
    return what + "lies below 0 m: the readings are corrected for a negative path and are wrong";
  const std::string farthest = "the correction's farthest distance, " + number(kFarthestTarget) + " m";
  if (std::isnan(metres)) return what + "is not a number: the readings are corrected as at " + farthest;
  return what + "lies beyond " + farthest + ": the readings are corrected as at that distance";
}

// The caller hands in its own __func__, since used here it would name this helper instead of the
// setter that the host called.
void noteRange(const char* function, const std::optional<std::string>& note) {
  if (note) tellHost(KWLogLevel::warning, KWLogFlag::warning, function, *note);
}

// Keeps the value for later builds and hands it to the present ISP inside one `with`, the same
// guard under which setISPGainMode replays the stored values. Split in two, a rebuild or another
// setter could come between, and the ISP and the store could end up with different values.
template <typename T>
void storeAndForward(Guarded<IspParameters>& parameters, T IspParameters::*field,
                     void (TQISPClient::*setter)(T), T value) {
  parameters.with([&](IspParameters& stored) {
    stored.*field = value;
    (TQISPClient::ispClient().*setter)(value);
  });
}

bool isLevel(std::int32_t value) {
  return value >= 0 && value <= 255;
}

}  // namespace

// Replaces the ISP by one built for the gain. The calibration paths are those in `state_->files`
// at this moment, so getFlashDataFilePath must have filled them for the same gain beforehand.
// `rebuilding` is raised before the old ISP is released and lowered only once the new one has its
// parameters.
void TQClient::setISPGainMode(bool high) {
  TQISPClient& isp = TQISPClient::ispClient();
  state_->ispParameters.with([](IspParameters& stored) { stored.rebuilding = true; });
  TQISPClient::releaseISP();
  isp.setProductCalDocumentName(productCalDocumentName());
  TQISPClient::initialWithConfiger(configerFor(high, state_->files.get()));
  // A new build does not know the host's settings, so they are replayed from the store. A setter
  // that ran during the build has stored its value by now, and it is replayed with the rest.
  state_->ispParameters.with([&](IspParameters& stored) {
    isp.setTargetDistance(stored.targetDistance);
    isp.setEm(stored.emissivity);
    isp.setTa(stored.environmentalTemperature);
    isp.setBrightness(stored.brightness);
    isp.setContrast(stored.contrast);
    stored.rebuilding = false;
  });
}

// Tells of a fault twice: as an error line for whoever reads the console or log, and to the
// observers with its parts kept separate. The provider in provisioning.cpp reports through it.
void TQClient::reportTableFault(const char* function, const std::string& fileName, const Path& path,
                                const std::string& problem, const std::string& remedy) {
  tellHost(KWLogLevel::error, KWLogFlag::error, function,
           "calibration table " + fileName + " (" + path.string() + ") " + problem + ": " + remedy);
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didRejectCalibrationTable, fileName, path,
                                problem, remedy);
}

// Returns at once; the rebuild runs later on the calibration queue, so the old ISP may still be in
// use when this comes back.
void TQClient::queueISPRebuild(bool high) {
  TQISPClient::ispClient().calQueue().async([this, high] { setISPGainMode(high); });
}

// Gives the place where configurationFile looks first, whether or not a file is there. A file put
// there counts from the next build for that gain.
Path TQClient::ispJsonFullPath() const {
  return sandbox::caches() / configurationName(currentGainMode() == TQGainMode::high);
}

// Answers from the store, not from the ISP, so it holds the last accepted level even while the ISP
// is being rebuilt.
std::int32_t TQClient::v_brightness() const {
  return state_->ispParameters.get().brightness;
}

// A level outside 0 to 255 is dropped without a word and the former one stays: 256 changes
// nothing. The three physical parameters below are instead stored as given, with a warning.
void TQClient::setV_brightness(std::int32_t level) {
  if (!isLevel(level)) return;
  storeAndForward(state_->ispParameters, &IspParameters::brightness, &TQISPClient::setBrightness, level);
}

std::int32_t TQClient::v_contrast() const {
  return state_->ispParameters.get().contrast;
}

void TQClient::setV_contrast(std::int32_t level) {
  if (!isLevel(level)) return;
  storeAndForward(state_->ispParameters, &IspParameters::contrast, &TQISPClient::setContrast, level);
}

float TQClient::v_emissivity() const {
  return state_->ispParameters.get().emissivity;
}

// The note comes first but stops nothing: 1.2 is reported, then stored and forwarded all the same.
void TQClient::setV_emissivity(float emissivity) {
  noteRange(__func__, emissivityNote(emissivity));
  storeAndForward(state_->ispParameters, &IspParameters::emissivity, &TQISPClient::setEm, emissivity);
}

float TQClient::v_environmental_temperature() const {
  return state_->ispParameters.get().environmentalTemperature;
}

void TQClient::setV_environmental_temperature(float celsius) {
  noteRange(__func__, surroundingsNote(celsius));
  storeAndForward(state_->ispParameters, &IspParameters::environmentalTemperature, &TQISPClient::setTa,
                  celsius);
}

float TQClient::v_target_distance() const {
  return state_->ispParameters.get().targetDistance;
}

void TQClient::setV_target_distance(float metres) {
  noteRange(__func__, distanceNote(metres));
  storeAndForward(state_->ispParameters, &IspParameters::targetDistance, &TQISPClient::setTargetDistance,
                  metres);
}

// Reduces every failure to -1, a null buffer included, and drops the camera's error detail.
int ooc_write(std::uint16_t address, const std::uint8_t* bytes, std::uint32_t length) {
  if (bytes == nullptr) return -1;
  return TQISPCamera::camera().setVendorRegisters(address, Data(bytes, length), nullptr) == 0 ? 0 : -1;
}

// Reading is not offered: the call fails whatever the arguments and leaves the caller's buffer
// untouched.
int ooc_read(std::uint16_t /*address*/, std::uint8_t* /*bytes*/, std::uint32_t /*length*/) {
  return -1;
}

}  // namespace talov7
