#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#pragma GCC visibility push(default)
namespace talov7 {

class KWTempAutoSwitch;

class KWTempAutoSwitchDelegate {
 public:
  virtual ~KWTempAutoSwitchDelegate() = default;

  /// Called on the thread that fed the frame or set the state.
  virtual void tempAutoSwitchChanged(bool /*on*/, KWTempAutoSwitch& /*selfInstance*/) {}
};

/// Decides when the scene has left the range of the camera's gain: it fires after enough frames in a row
/// with enough pixels beyond a limit, and then holds off for a while. Any thread.
class KWTempAutoSwitch {
 public:
  static constexpr std::int32_t kDefaultFPS = 25;

  /// Counts one temperature map (1/16 K), of which at most `pixelNum` samples are read.
  void updateTempInfo(std::span<const std::uint16_t> temperatures, std::int32_t pixelNum);

  /// True from firing until the hold-off ends. Setting it restarts the count and tells the delegate.
  bool switchOn() const { return switchOn_; }
  void setSwitchOn(bool on);

  /// Off, with a fresh count, without telling the delegate.
  void reset();

  std::shared_ptr<KWTempAutoSwitchDelegate> delegate() const;
  void setDelegate(std::weak_ptr<KWTempAutoSwitchDelegate> delegate);

  /// A pixel counts when it is above this many °C in high gain, or below in low gain.
  std::int32_t maxTemp() const { return maxTemp_; }
  void setMaxTemp(std::int32_t celsius) { maxTemp_ = celsius; }

  /// A frame counts when more than this share (0 to 1) of its pixels do.
  float maxPixelPercent() const { return maxPixelPercent_; }
  void setMaxPixelPercent(float share) { maxPixelPercent_ = share; }

  /// The frames in a row that fire the switch, and the frames of the hold-off.
  std::int32_t maxOpenCount() const { return maxOpenCount_; }
  void setMaxOpenCount(std::int32_t frames) { maxOpenCount_ = frames; }
  std::int32_t maxCloseCount() const { return maxCloseCount_; }
  void setMaxCloseCount(std::int32_t frames) { maxCloseCount_ = frames; }

  /// The frames counted in the present state.
  std::int32_t checkFrameCount() const { return checkFrameCount_; }
  void setCheckFrameCount(std::int32_t frames) { checkFrameCount_ = frames; }

  /// Only kept for the host. A rate of 0 reads as `kDefaultFPS`.
  float currentPixelPercent() const { return currentPixelPercent_; }
  void setCurrentPixelPercent(float share) { currentPixelPercent_ = share; }
  std::int32_t FPS() const;
  void setFPS(std::int32_t fps) { fps_ = fps; }

 private:
  std::atomic<bool> switchOn_ = false;
  std::atomic<std::int32_t> maxOpenCount_ = kDefaultFPS * 7;
  std::atomic<std::int32_t> maxCloseCount_ = kDefaultFPS * 10;
  std::atomic<std::int32_t> checkFrameCount_ = 0;
  std::atomic<float> maxPixelPercent_ = 0.02F;
  std::atomic<float> currentPixelPercent_ = 0;
  std::atomic<std::int32_t> fps_ = 0;
  std::atomic<std::int32_t> maxTemp_ = 0;

  mutable std::mutex delegateMutex_;
  std::weak_ptr<KWTempAutoSwitchDelegate> delegate_;
};

}  // namespace talov7
#pragma GCC visibility pop
