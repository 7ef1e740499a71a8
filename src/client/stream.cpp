// Starting and stopping the stream, the gain switch, the shutter, the registers and the camera's events.

#include "camera/kit/error_table.hpp"
#include "client/callbacks.hpp"
#include "client/state.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/client/camera_service.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/client/temp_resolve_service.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

std::shared_ptr<KWCameraService> cameraService() {
  return KWServiceManager::service<KWCameraService>();
}

void resetAutomation() {
  const auto automation = KWServiceManager::service<KWTempResolveService>();
  automation->resetFireProject();
  automation->resetAutoGainOpened();
}

std::string describe(const std::optional<Error>& error) {
  return error ? error->localizedDescription() : "(null)";
}

/// Streaming on without a usable table would measure wrong.
bool isTableRefusal(const std::optional<Error>& error) {
  return error && error->domain == kCalibrationErrorDomain && error->code == kCalibrationTableUnusable;
}

bool bringSensorUp(ErrorOut error) {
  const int code = reportCameraResult(static_cast<int>(TQISPCamera::setCameraFWConfiger(error)), error);
  TQISPCamera::convertQVErrorToTQError(error);
  return code == 0;
}

}  // namespace

const Queue& TQClient::cameraQueue() const {
  return state_->cameraQueue;
}

bool TQClient::isStreaming() {
  return TQISPCamera::camera().streamOpend();
}

bool TQClient::isSessionOpened() {
  return TQISPCamera::camera().sessionOpened();
}

bool TQClient::isDeviceConnect() {
  return TQISPCamera::deviceConnected();
}

bool TQClient::isEnterBackground() const {
  return state_->isEnterBackground;
}

bool TQClient::gainStatus() {
  return TQISPCamera::gainStatus();
}

void TQClient::setGainStatus(bool high) {
  TQISPCamera::setGainStatus(high);
}

// A calibration whose frames have ended would wait for ever, and the next rebuild of the ISP behind it.
void TQClient::endWaitsForFrames() {
  TQISPClient::ispClient().unlockCalibration();
  cameraService()->cutCycleShort();
}

void TQClient::startStream(Completion completion, Progress progress) {
  cameraQueue().async([this, completion = std::move(completion), progress = std::move(progress)] {
    runStart(completion, progress);
  });
}

void TQClient::runStart(Completion completion, const Progress& progress) {
  const bool high = gainStatus();
  const bool replacesStream = isStreaming();
  std::optional<Error> provisioningError;
  getFlashDataFilePath(
      high, [&](bool, const std::optional<Error>& error) { provisioningError = error; }, progress);
  if (replacesStream || cameraService()->shutterStarting()) endWaitsForFrames();
  if (isTableRefusal(provisioningError)) {
    KWLogInfoIn("startStream", "startStream error = %s", describe(provisioningError).c_str());
    postToMain(std::move(completion), false, provisioningError);
    return;
  }

  if (TQISPCamera::sessionOpend()) TQISPCamera::closeSession();
  std::optional<Error> error;
  if (TQISPCamera::openSession(&error) != 0) {
    console::log("openSession(error)");
    postToMain(std::move(completion), false, error);
    return;
  }
  // The host may have changed the status meanwhile, but the sensor must match the files.
  setGainStatus(high);
  const bool started = bringSensorUp(&error) && TQISPCamera::startStream(&error) == 0;
  if (started) queueISPRebuild(high);
  KWLogInfoIn("startStream", "startStream error = %s", describe(provisioningError).c_str());
  postToMain(std::move(completion), started, error);
}

void TQClient::stopStream(Completion completion) {
  cameraQueue().async([this, completion = std::move(completion)] {
    std::optional<Error> error;
    TQISPCamera::stopStream(&error);
    // The camera's tables that could not be cached serve this stream only; the next start reads them again.
    state_->files.with([](CalibrationFiles& files) {
      // The camera facade must not keep a path whose number the process may give to another file.
      TQISPCamera& camera = TQISPCamera::camera();
      for (const std::shared_ptr<const MemoryFile>& file : files.inMemory) {
        if (camera.h_smartDataPath() == file->path()) camera.setH_smartDataPath(std::nullopt);
        if (camera.l_smartDataPath() == file->path()) camera.setL_smartDataPath(std::nullopt);
      }
      files.forgetInMemory();
    });
    // First while the session can still reopen the shutter, then for a cycle that began after a failed stop.
    endWaitsForFrames();
    const bool closed = TQISPCamera::closeSession() == 0;
    KWLogInfoIn("stopStream", "stopStream error = %s", describe(error).c_str());
    isp::stop_write_ooc_data = 1;
    endWaitsForFrames();
    resetAutomation();
    postToMain(completion, closed, error);
  });
}

void TQClient::cameraSetGainMode(bool high, Completion completion, Progress progress) {
  cameraQueue().async([this, high, completion = std::move(completion), progress = std::move(progress)] {
    runGainSwitch(high, completion, progress);
  });
}

void TQClient::runGainSwitch(bool high, const Completion& completion, const Progress& progress) {
  std::optional<Error> provisioningError;
  getFlashDataFilePath(
      high, [&](bool, const std::optional<Error>& error) { provisioningError = error; }, progress);
  endWaitsForFrames();
  if (isTableRefusal(provisioningError)) return callIfGiven(completion, false, provisioningError);
  std::optional<Error> error;
  const bool switched = TQISPCamera::camera().switchGainMode(high, nullptr, &error) == 0;
  // A sensor that was not brought up sends no frames, and a shutter cycle would wait for them for ever.
  if (!switched && isStreaming()) TQISPCamera::stopStream(nullptr);
  queueISPRebuild(high);
  callIfGiven(completion, switched, error);
}

void TQClient::takeShutterOpened(bool open, const Completion& completion) {
  TQISPCamera::camera().takeShutterOpened(
      open, [&](int code, const std::optional<Error>& error) { callIfGiven(completion, code == 0, error); });
}

void TQClient::openShutter(std::function<void(bool)> completion) {
  if (isStreaming()) cameraService()->runCycleAndAnswer(std::move(completion));
}

void TQClient::startShutterPlan() {
  cameraService()->startShutterPlanWithDelayTimes({0.1, 3, 7, 5});
}

void TQClient::stopShutterPlan() {
  cameraService()->stopShutterPlan();
}

void TQClient::resetFireProjecting() {
  KWServiceManager::service<KWTempResolveService>()->resetFireProject();
  cameraService()->openShutter(nullptr, nullptr);
}

std::optional<Data> TQClient::getVendorRegisters(std::uint64_t address, std::uint64_t length,
                                                 ErrorOut error) {
  TQISPCamera::stopStream(error);
  TQISPCamera::openSession(error);
  std::optional<Data> registers = TQISPCamera::camera().getVendorRegisters(address, length, error);
  // A restart that succeeds must not wipe out the reason why the read failed.
  TQISPCamera::startStream(registers ? error : nullptr);
  return registers;
}

bool TQClient::setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut error) {
  return TQISPCamera::camera().setVendorRegisterByByte(address, value, error) == 0;
}

bool TQClient::setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error) {
  return TQISPCamera::camera().setVendorRegisters(address, data, error) == 0;
}

void TQClient::didReceiveConnectNotification() {
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didReceiveConnectNotification);
}

void TQClient::didReceiveDisconnectNotification() {
  state_->identity.with([](CameraIdentity& camera) { camera.sn = camera.pn = std::nullopt; });
  endWaitsForFrames();
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didReceiveDisconnectNotification);
  Queue::main().async([] {
    resetAutomation();
    // The old camera's cycle has ended above. One that runs now belongs to a camera plugged in since.
    cameraService()->unfreezeUnlessCycling();
    cameraService()->stopShutterPlan();
  });
}

void TQClient::didEnterBackgroundNotification() {
  state_->isEnterBackground = true;
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didEnterBackgroundNotification);
}

void TQClient::didEnterForegroundNotification() {
  state_->isEnterBackground = false;
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didEnterForegroundNotification);
}

}  // namespace talov7
