#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "talov7/camera/camera.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The frames that the client asks the camera for. Sizes are in pixels.
class TQClientConfigerParam {
 public:
  virtual ~TQClientConfigerParam() = default;

  /// Frames a second; 0 leaves the rate to the camera.
  virtual std::int32_t fps() const = 0;

  /// The sensor frame.
  virtual std::int32_t pixelWidth() const = 0;
  virtual std::int32_t pixelHeight() const = 0;

  /// The image window that is cut out of it.
  virtual std::int32_t cropPixelWidth() const = 0;
  virtual std::int32_t cropPixelHeight() const = 0;

  /// The accessory protocol to look for; setting nothing restores the camera's own.
  virtual std::string protocolString() const = 0;
  virtual void setProtocolString(std::optional<std::string> protocolString) = 0;
};

/// The configuration of the 256 × 192 camera.
class TQClientConfiger final : public TQClientConfigerParam {
 public:
  TQClientConfiger() = default;
  TQClientConfiger(std::int32_t pixelWidth, std::int32_t pixelHeight, std::int32_t fps)
      : fps_(fps), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight) {}

  std::int32_t fps() const override { return fps_; }
  std::int32_t pixelWidth() const override { return pixelWidth_; }
  std::int32_t pixelHeight() const override { return pixelHeight_; }
  std::int32_t cropPixelWidth() const override { return 256; }
  std::int32_t cropPixelHeight() const override { return 192; }

  std::string protocolString() const override { return protocolString_.value_or(kCameraProtocolString); }
  void setProtocolString(std::optional<std::string> protocolString) override {
    protocolString_ = std::move(protocolString);
  }

 private:
  std::int32_t fps_ = 0;
  std::int32_t pixelWidth_ = 260;
  std::int32_t pixelHeight_ = 204;
  std::optional<std::string> protocolString_;
};

}  // namespace talov7
#pragma GCC visibility pop
