// The client's creation, its frame configuration and the switches that are only stored.

#include "talov7/client/client.hpp"

#include <algorithm>

#include "client/state.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/log/file_log.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/version.hpp"
#include "talov7/support/event_tracker.hpp"

namespace talov7 {
namespace {

/// The mean raw level that the offset-code calibration steers the sensor to.
constexpr int kOffsetCodeTargetLevel = 8000;

constexpr std::uint64_t kStreamFormat = 1;

}  // namespace

// A null configer is replaced by a default one, so configer() can be dereferenced without a check,
// as initailCameraConfiger does.
void TQClient::State::configure(std::shared_ptr<const TQClientConfigerParam> newConfiger) {
  if (!newConfiger) newConfiger = std::make_shared<TQClientConfiger>();
  // Negative sides count as 0, and both are widened to size_t before they are multiplied: 256 by
  // 192 gives 49152 samples, -1 by 192 gives none.
  const auto side = [](std::int32_t pixels) { return static_cast<std::size_t>(std::max(pixels, 0)); };
  const Data blank = Data::makeSamples(
      side(newConfiger->cropPixelWidth()) * side(newConfiger->cropPixelHeight()),
      [](std::span<std::uint16_t> samples) { std::fill(samples.begin(), samples.end(), 0); });
  // The move leaves newConfiger null, so the crop size has to be read before this line.
  configer.set(std::move(newConfiger));
  shot.set({blank, blank});
}

// The object is created on the first call and not deleted, so callbacks that captured its address
// stay valid until the process ends.
TQClient& TQClient::client() {
  static auto* const instance = new TQClient;
  return *instance;
}

// The configuration comes first so that configer() has something to return. Code run from here
// must not call client(), whose static is still being initialised.
TQClient::TQClient() : state_(new State) {
  state_->configure(nullptr);
  // The tracking call is an argument of the log line, so removing the line would also stop the
  // event from being tracked.
  KWLogInfo("SDK启动 ===> %s", Value(KWEventTracker::sharedInstance().track("SDK启动")).toJson().c_str());
  isp::ir_sensor_i2c_access_init(&isp::dev_handle, ooc_write, ooc_read);
  isp::ir_sensor_ooc_info_init(kOffsetCodeTargetLevel);
  TQISPClient::ispClient().setTableFaultHandler(
      [this](const char* operation, const std::string& fileName, const Path& path, const std::string& problem,
             const std::string& remedy) { reportTableFault(operation, fileName, path, problem, remedy); });
  TQISPCamera::camera().setEnterForegrourdOOCWriteBlock([] {});
}

std::string TQClient::version() const {
  return TALOV7SDKVersionString;
}

// The new configer is stored first because initailCameraConfiger reads protocolString from the
// stored one. Null selects the defaults through configure.
void TQClient::setConfiger(std::shared_ptr<const TQClientConfigerParam> configer) {
  TQClient& self = client();
  self.state_->configure(std::move(configer));
  self.initailCameraConfiger(self.pixelWidth(), self.pixelHeight(), self.fps());
}

std::shared_ptr<const TQClientConfigerParam> TQClient::configer() const {
  return state_->configer.get();
}

// Width, height and rate must not be negative, since the casts would turn -1 into
// 18446744073709551615.
void TQClient::initailCameraConfiger(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t fps) {
  TQISPCamera::setConfiger(TQISPCameraConfiger{.width = static_cast<std::uint64_t>(imageWidth),
                                               .height = static_cast<std::uint64_t>(imageHeight),
                                               .fps = static_cast<std::uint64_t>(fps),
                                               .format = kStreamFormat,
                                               .protocolString = configer()->protocolString()});
  // The client is never destroyed, so this pointer needs no owner.
  TQISPCamera::camera().addObserver(TQISPCamera::Observer(TQISPCamera::Observer(), this));
}

std::string TQClient::tempUnit() {
  switch (client().tempUnitType()) {
    case TQTempUnitType::celsius:
      return "°C";
    case TQTempUnitType::kelvin:
      return "K";
    case TQTempUnitType::fahrenheit:
      return "°F";
  }
  // Reached only when the unit matches none of the cases above.
  return "";
}

bool TQClient::enableLogcat() const {
  return state_->enableLogcat;
}

void TQClient::setEnableLogcat(bool enabled) {
  state_->enableLogcat = enabled;
  if (enabled) {
    KWLog::enableLogWithDocumentPath(std::nullopt);
  } else {
    KWLog::disbaleLog();
  }
}

bool TQClient::enableAutoGain() const {
  return state_->enableAutoGain;
}

// Unlike setEnableLogcat, which switches the log at once, this only stores the flag, as do the two
// setters below.
void TQClient::setEnableAutoGain(bool enabled) {
  state_->enableAutoGain = enabled;
}

bool TQClient::enableFireProtect() const {
  return state_->enableFireProtect;
}

void TQClient::setEnableFireProtect(bool enabled) {
  state_->enableFireProtect = enabled;
}

bool TQClient::agc3Disable() const {
  return state_->agc3Disable;
}

void TQClient::setAgc3Disable(bool disable) {
  state_->agc3Disable = disable;
}

}  // namespace talov7
