#pragma once

// A set-up of the whole ISP on tables simple enough to work the temperatures out by hand.

#include <functional>
#include <optional>

#include "isp/fixture.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::test {

struct Answer {
  Data image;
  Data temperatures;
  Data corrected;
};

/// With unit gains and zero offsets a raw sample r has the K/B-corrected value 16383 − r + 4884 and the NUC
/// value r − 4884 (3384 in low gain). The drift tables change nothing, and NUC-T entry i is 4000 + i.
class IspClientTest : public IspTest {
 protected:
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 192;
  static constexpr std::size_t kPixels = kWidth * kHeight;
  static constexpr std::size_t kCentre = 96 * kWidth + 128;

  /// The frames after which `feedCalibrations` gives up.
  static constexpr int kEndlessCalibration = 400;

  IspClientTest();
  ~IspClientTest() override;

  void setUpIsp() { TQISPClient::initialWithConfiger(configer); }

  /// A sensor frame whose image window shows `scene(row, column)`, or one level.
  static Data frameOf(const std::function<int(int row, int column)>& scene, std::uint16_t vTemp = 8000);
  static Data flatFrame(int level);

  /// The answer to the last of `count` such frames.
  static std::optional<Answer> feed(const Data& frame, int count = 1);

  /// Feeds frames until the calibration queue has nothing left to do; the number of frames that took.
  int feedCalibrations(const std::function<Data()>& nextFrame);
  int feedCalibrations(const Data& frame) {
    return feedCalibrations([&] { return frame; });
  }

  /// Sets the ISP up as the SDK does for the simulated sensor in a gain, on the camera's own tables; the
  /// sensor is brought up, and its shutter is open.
  void setUpOn(sim::Sensor& sensor, sim::Gain gain);

  TQISPClient& client = TQISPClient::ispClient();
  TQISPClientConfiger& configer = context.configer;
};

}  // namespace talov7::test
