/*
 * Watches the temperature frames for two things: a scene that calls for the other gain, and a heat
 * source that could burn the sensor. Gain frames pass through a warm-up into the automatic switch,
 * which calls back here as its delegate; that starts a gain switch and then one more shutter
 * cycle. A burn alarm closes the shutter and tells the observers. Each of the two activities sets
 * a flag that pauses both checks.
 */
#include "talov7/client/temp_resolve_service.hpp"

#include <limits>

#include "client/callbacks.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7 {
namespace {

/// When a scene asks for the other gain.
struct SwitchRule {
  std::int32_t celsius;
  float share;
};

// High gain is left when more than 10% of the pixels are above 130 degrees, low gain when more
// than 95% are below 110. The 20 degrees between the limits keep a scene from bouncing between the
// gains.
constexpr SwitchRule kLeaveHighGain = {130, 0.1F};
constexpr SwitchRule kLeaveLowGain = {110, 0.95F};

constexpr std::int32_t kWarmUpSeconds = 5;
constexpr std::int32_t kQualifyingSeconds = 5;
constexpr std::int32_t kHoldOffSeconds = 7;

// Of 101 counted frames, numbers 25, 50, 75 and 100 are checked.
constexpr std::uint64_t kFramesPerBurnRound = 101;
constexpr std::uint64_t kFramesPerBurnCheck = 25;

/// Counts 1 to `kFramesPerBurnRound`, across streams and instances.
std::atomic<std::uint64_t> burnFrameCount = 0;

SwitchRule ruleOfPresentGain() {
  return TQISPCamera::gainStatus() ? kLeaveHighGain : kLeaveLowGain;
}

bool burnCheckIsDue() {
  const std::uint64_t count = burnFrameCount % kFramesPerBurnRound + 1;
  burnFrameCount = count;
  return count % kFramesPerBurnCheck == 0;
}

}  // namespace

std::shared_ptr<KWTempResolveService> KWTempResolveService::make() {
  std::shared_ptr<KWTempResolveService> service(new KWTempResolveService);
  // Done here and not in the constructor, because the delegate needs a shared pointer that owns
  // the finished object. The switch holds it weakly, so the two do not keep each other alive.
  service->autoGainAutoSwitch_.setDelegate(service);
  return service;
}

KWTempResolveService::KWTempResolveService() : cameraService_(KWServiceManager::service<KWCameraService>()) {
  autoGainAutoSwitch_.setMaxPixelPercent(ruleOfPresentGain().share);
  autoGainAutoSwitch_.setFPS(FPS());
  // The switch counts frames, not seconds: at 25 frames a second these are 125 frames to qualify
  // and 175 to hold off.
  autoGainAutoSwitch_.setMaxOpenCount(FPS() * kQualifyingSeconds);
  autoGainAutoSwitch_.setMaxCloseCount(FPS() * kHoldOffSeconds);
}

void KWTempResolveService::updateAutoGainTempInfo(std::span<const std::uint16_t> temperatures,
                                                  std::int32_t pixelNum) {
  if (!autoGainOpened_ || isGainSwitching_ || isFireProjecting_) return;
  // Stops at the largest value, as a long stream would otherwise overflow the counter.
  if (gainSwitchStartFrameCount_ < std::numeric_limits<std::int32_t>::max()) ++gainSwitchStartFrameCount_;
  if (gainSwitchStartFrameCount_ < std::int64_t{FPS()} * kWarmUpSeconds) return;
  // Read for each frame, since the gain may have changed since the last one.
  const SwitchRule rule = ruleOfPresentGain();
  autoGainAutoSwitch_.setMaxTemp(rule.celsius);
  autoGainAutoSwitch_.setMaxPixelPercent(rule.share);
  autoGainAutoSwitch_.updateTempInfo(temperatures, pixelNum);
}

void KWTempResolveService::resetAutoGainOpened() {
  autoGainAutoSwitch_.reset();
  gainSwitchStartFrameCount_ = 0;
}

void KWTempResolveService::tempAutoSwitchChanged(bool on, KWTempAutoSwitch& /*selfInstance*/) {
  // Switching off only marks the end of the hold-off and needs no action.
  if (!on || isFireProjecting_) return;
  // Set before the hook and the switch, so that frames arriving meanwhile are ignored.
  isGainSwitching_ = true;
  callIfGiven(start());
  TQClient::client().setFrozenImage(true);
  const auto afterSwitch = [self = shared_from_this()](bool) {
    // Runs a further cycle once the switch has answered, whether it succeeded or not, so
    // endGainSwitch is reached either way.
    self->cameraService_->runCycleAndAnswer(
        [self](bool) { Queue::main().async([self] { self->endGainSwitch(); }); });
  };
  // The host may have asked for a stop just before this frame; a switch would start the stream again.
  cameraService_->switchGain(!TQISPCamera::gainStatus(), /*onlyWhileStreaming=*/true, afterSwitch, nullptr);
}

void KWTempResolveService::endGainSwitch() {
  cameraService_->unfreezeUnlessCycling();
  // Cleared before the end hook, which therefore sees the switch as finished.
  isGainSwitching_ = false;
  callIfGiven(end());
  if (TQClient::isStreaming()) TQClient::client().startShutterPlan();
}

void KWTempResolveService::fireProtectCheck(std::span<const std::uint16_t> raw,
                                            std::span<const std::uint16_t> corrected) {
  if (!fireProtectOpened_ || isGainSwitching_ || isFireProjecting_) return;
  // The frame is counted before the shutter is looked at, so frames behind a closed shutter count
  // too.
  if (!burnCheckIsDue() || !TQISPCamera::shutterOpened()) return;
  if (!TQISPClient::ispClient().fireProtectCheck(raw, corrected)) return;
  // Set before the shutter closes. While it is set, the camera service refuses to open the shutter
  // again.
  isFireProjecting_ = true;
  TQISPCamera::camera().takeShutterOpened(false, nullptr);
  TQClient::client().dispatcher().dispatchSelector(&TQISPImageHandleInterface::didFireProtectOpend);
}

void KWTempResolveService::listenGainswitchStart(Task start, Task end) {
  std::lock_guard lock(hooksMutex_);
  // Swapping leaves the old hooks in the parameters, which are destroyed after the lock is
  // released.
  start_.swap(start);
  end_.swap(end);
}

Task KWTempResolveService::start() const {
  // Returns a copy, so the hook is called without the mutex held.
  std::lock_guard lock(hooksMutex_);
  return start_;
}

Task KWTempResolveService::end() const {
  std::lock_guard lock(hooksMutex_);
  return end_;
}

std::int32_t KWTempResolveService::autoGainMaxTempValue() const {
  return ruleOfPresentGain().celsius;
}

std::int32_t KWTempResolveService::FPS() const {
  const std::int32_t fps = fps_;
  return fps != 0 ? fps : KWTempAutoSwitch::kDefaultFPS;
}

}  // namespace talov7
