#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "talov7/client/camera_service.hpp"
#include "talov7/client/temp_auto_switch.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Watches the processed frames and acts on the camera by itself: it switches to low gain when more than
/// 10 % of the scene stays above 130 °C for 5 s, and back when more than 95 % stays below 110 °C, and it
/// closes the shutter against a sun-like spot. The host switches these on with the client's
/// `setEnableAutoGain` and `setEnableFireProtect`; the client feeds the frames. Take it from
/// `KWServiceManager`. Any thread.
class KWTempResolveService : public KWTempAutoSwitchDelegate,
                             public std::enable_shared_from_this<KWTempResolveService> {
 public:
  static std::shared_ptr<KWTempResolveService> make();

  // Automatic gain

  /// Feeds one temperature map (1/16 K). The first 5 s of frames after a reset are passed over.
  void updateAutoGainTempInfo(std::span<const std::uint16_t> temperatures, std::int32_t pixelNum);
  void resetAutoGainOpened();

  /// `start` is called on the frame's thread when an automatic switch begins, and `end` on the main queue
  /// when it is over, whatever came of it.
  void listenGainswitchStart(Task start, Task end);
  Task start() const;
  Task end() const;

  /// Starts the switch when `on`.
  void tempAutoSwitchChanged(bool on, KWTempAutoSwitch& selfInstance) override;

  bool autoGainOpened() const { return autoGainOpened_; }
  void setAutoGainOpened(bool opened) { autoGainOpened_ = opened; }
  bool isGainSwitching() const { return isGainSwitching_; }
  void setIsGainSwitching(bool switching) { isGainSwitching_ = switching; }

  /// The limit of the camera's present gain, in °C.
  std::int32_t autoGainMaxTempValue() const;

  /// The frames fed since the last reset.
  std::int32_t gainSwitchStartFrameCount() const { return gainSwitchStartFrameCount_; }
  void setGainSwitchStartFrameCount(std::int32_t frames) { gainSwitchStartFrameCount_ = frames; }

  /// The frame rate that the 5 s are counted in; 0 reads as 25.
  std::int32_t FPS() const;
  void setFPS(std::int32_t fps) { fps_ = fps; }

  KWTempAutoSwitch& autoGainAutoSwitch() { return autoGainAutoSwitch_; }
  const std::shared_ptr<KWCameraService>& cameraService() const { return cameraService_; }

  // Burn protection

  /// Feeds the image window of one raw frame and its K/B-corrected image; about one a second is examined.
  void fireProtectCheck(std::span<const std::uint16_t> raw, std::span<const std::uint16_t> corrected);

  /// Ends the protection without moving the shutter.
  void resetFireProject() { isFireProjecting_ = false; }

  bool fireProtectOpened() const { return fireProtectOpened_; }
  void setFireProtectOpened(bool opened) { fireProtectOpened_ = opened; }

  /// While true the shutter is held closed, and every shutter cycle is refused.
  bool isFireProjecting() const { return isFireProjecting_; }
  void setIsFireProjecting(bool protecting) { isFireProjecting_ = protecting; }

 private:
  KWTempResolveService();

  void endGainSwitch();

  std::atomic<bool> autoGainOpened_ = false;
  std::atomic<bool> fireProtectOpened_ = false;
  std::atomic<bool> isFireProjecting_ = false;
  std::atomic<bool> isGainSwitching_ = false;
  std::atomic<std::int32_t> fps_ = 0;
  std::atomic<std::int32_t> gainSwitchStartFrameCount_ = 0;
  KWTempAutoSwitch autoGainAutoSwitch_;
  const std::shared_ptr<KWCameraService> cameraService_;

  mutable std::mutex hooksMutex_;
  Task start_;
  Task end_;
};

}  // namespace talov7
#pragma GCC visibility pop
