// The user calibrations with their way back into the camera's flash, and the host's own data there.

#include <vector>

#include "camera/kit/error_table.hpp"
#include "client/callbacks.hpp"
#include "client/flash_rewrite.hpp"
#include "client/state.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/camera/errors.hpp"
#include "talov7/client/camera_service.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/platform/bundle.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using flash::Item;

/// How long the restarted sensor settles before the shutter cycle that ends the two-point calibration.
constexpr Duration kSettlingTime = 3s;

/// Inside the completion of the ISP's calibration: why it failed.
Error notMeasured() {
  return {kCalibrationErrorDomain,
          kCalibrationNotMeasured,
          {{Error::kInfoKey, TQISPClient::ispClient().calibrationFailure()}}};
}

/// Inside a calibration's completion: why it gave no table.
Error noTable() {
  const std::optional<std::string> unsaved = TQISPClient::ispClient().unsavedTables();
  if (!unsaved) return notMeasured();
  // It names the file and says that it cannot be saved, and why.
  return {kCalibrationErrorDomain,
          kCalibrationNotSaved,
          {{Error::kDescriptionKey, *unsaved}, {Error::kInfoKey, *unsaved}}};
}

bool refusesWithoutStream(const TQClient::Completion& completion) {
  if (TQClient::isStreaming()) return false;
  callIfGiven(
      completion, false,
      Error{
          kCalibrationErrorDomain, kCalibrationNotStreaming, {{Error::kInfoKey, "sensor is not streaming"}}});
  return true;
}

/// Lets `queueMeasurement` start a calibration of the ISP, provided that frames are coming.
template <typename QueueMeasurement>
void measure(const TQClient::Completion& completion, QueueMeasurement queueMeasurement) {
  if (refusesWithoutStream(completion)) return;
  queueMeasurement(TQISPClient::ispClient());
  // A stop since the check above came too early to end this measurement.
  if (!TQClient::isStreaming()) TQISPClient::ispClient().abortCalibrations();
}

/// Inside a calibration's completion: the gain and the files that its tables belong to, whatever the camera
/// has switched to.
TQISPClientConfiger measuredSetUp() {
  return TQISPClient::ispClient().ispConfiger();
}

bool holds(const std::optional<Path>& file, const Data& table) {
  return file && files::read(*file) == table;
}

void removeCached(const Path& file) {
  if (!file.empty() && !bundle::contains(file)) files::remove(file);
}

// The restart prefers files to the flash. Where the ISP could not save a new table, the old file would undo
// the calibration, so these two remove it once the camera has the table.

std::optional<Error> storeDriftTables(bool gainHigh, const Data& kt, const Data& bt) {
  TQISPClient& isp = TQISPClient::ispClient();
  std::optional<Error> error =
      flash::rewrite(flash::kTemperatureBlocks,
                     {flash::patchFor(Item::kt, gainHigh, kt), flash::patchFor(Item::bt, gainHigh, bt)});
  if (!error && !(holds(isp.ktDataBinPath(), kt) && holds(isp.btDataBinPath(), bt)))
    isp.clearCalibrationData();
  return error;
}

std::optional<Error> storeCover(const TQISPClientConfiger& measuredWith, const Data& cover) {
  const bool high = measuredWith.gainHigh;
  std::optional<Error> error =
      flash::rewrite(flash::coverBlocks(high), {flash::patchFor(Item::cover, high, cover)});
  if (!error && !holds(measuredWith.cover_d_path, cover)) removeCached(measuredWith.cover_d_path);
  return error;
}

std::optional<Error> restoreFactoryTables(bool gainHigh) {
  std::vector<flash::Patch> patches;
  for (const Item item : flash::kItemsWithFactoryCopy) {
    const flash::Area area = flash::layoutOf(item).area(gainHigh);
    std::optional<Error> error;
    const std::optional<Data> copy =
        flash::read({area.address + flash::kFactoryCopyDistance, area.length}, &error);
    if (!copy) return error;
    patches.push_back({area.address, *copy});
  }
  return flash::rewrite(flash::kTemperatureBlocks, patches);
}

bool exceedsOemArea(std::uint64_t length, ErrorOut error) {
  if (length <= flash::kOemData.length) return false;
  reportCameraResult(QVCameraErrorCode::illegalParameters, error);
  return true;
}

}  // namespace

void TQClient::writeBack(std::function<std::optional<Error>()> rewrite,
                         std::optional<Duration> shutterCycleDelay, Completion completion) {
  stopStream([=, this, rewrite = std::move(rewrite), completion = std::move(completion)](bool, const auto&) {
    // With the main queue and the camera queue both held, neither a move to the background nor a start can
    // come between the erase and the write.
    std::optional<Error> rewriteError;
    cameraQueue().await([&] { rewriteError = rewrite(); });

    startStream([=](bool restarted, const std::optional<Error>& restartError) {
      const auto finish = [=](bool /*cycleDone*/) {
        postToMain(completion, restarted && !rewriteError, rewriteError ? rewriteError : restartError);
      };
      if (!restarted || !shutterCycleDelay) return finish(false);
      Queue::main().after(*shutterCycleDelay,
                          [=] { KWServiceManager::service<KWCameraService>()->runCycleAndAnswer(finish); });
    });
  });
}

void TQClient::secondCalibrationWithDoubleLowPoint(float celsius, const Completion& completion) {
  measure(completion, [&](TQISPClient& isp) {
    isp.secondCalibrationWithNewKTBTRecalDoubleLowPoint(celsius, [completion](bool measured) {
      postToMain(completion, measured, measured ? std::nullopt : std::optional(notMeasured()));
    });
  });
}

void TQClient::secondCalibrationWithDoubleHighPointTemp(float celsius, const Completion& completion) {
  const auto install = [this, completion](const Data& kt, const Data& bt) {
    if (kt.empty() || bt.empty()) return postToMain(completion, false, noTable());
    writeBack([high = measuredSetUp().gainHigh, kt, bt] { return storeDriftTables(high, kt, bt); },
              kSettlingTime, completion);
  };
  measure(completion,
          [&](TQISPClient& isp) { isp.secondCalibrationWithNewKTBTRecalDoubleHighPoint(celsius, install); });
}

void TQClient::rmvcCalibration(const Completion& completion) {
  const auto install = [this, completion](const Data& cover) {
    if (cover.empty()) return postToMain(completion, false, noTable());
    writeBack([setUp = measuredSetUp(), cover] { return storeCover(setUp, cover); }, 0s, completion);
  };
  measure(completion, [&](TQISPClient& isp) { isp.rmvcCalibration(install); });
}

void TQClient::clearCalibrationDataWithCompletion(Completion completion) {
  if (refusesWithoutStream(completion)) return;
  const auto restore = [this] {
    std::optional<Error> error = restoreFactoryTables(state_->files.get().gainHigh);
    if (!error) clearCalibrationData();
    return error;
  };
  writeBack(restore, std::nullopt, std::move(completion));
}

void TQClient::clearCalibrationData() {
  TQISPClient::ispClient().clearCalibrationData();
  for (const Path& file : {smartDataPath(), dpPath(), rmvcPath()}) removeCached(file);
}

void TQClient::oemFlashWrite(const Data& data, ErrorOut error) {
  if (exceedsOemArea(data.size(), error)) return;
  cameraQueue().await([&] {
    setError(error, flash::rewrite(flash::kOemBlocks, {{flash::kOemData.address, data}}));
  });
}

std::optional<Data> TQClient::oemFlashRead(ErrorOut error, std::uint64_t length) {
  if (exceedsOemArea(length, error)) return std::nullopt;
  return flash::read({flash::kOemData.address, static_cast<std::uint32_t>(length)}, error);
}

}  // namespace talov7
