// The shipped settings of the stages that even the image out, on the simulated sensor.

#include <array>

#include "isp/fixture.hpp"
#include "isp/stages/blurred_screen_stage.hpp"
#include "isp/stages/dpc_stage.hpp"
#include "isp/stages/kbc_stage.hpp"
#include "isp/stages/rmvc_stage.hpp"
#include "talov7/isp/modules/dpc.hpp"
#include "talov7/isp/modules/kbc.hpp"
#include "talov7/isp/modules/rmvc.hpp"
#include "talov7/isp/sensor/hot_spot.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using sim::kImageHeight;
using sim::kImageWidth;

// Runs each test once per gain, on four stages fed by a simulated sensor. The fixture plays the
// part of the chain: it crops the frame, inverts it and passes it from stage to stage.
class UniformityTuning : public IspTest, public testing::WithParamInterface<sim::Gain> {
 protected:
  UniformityTuning() {
    console::silence();
    const sim::Gain gain = GetParam();
    setUpRecords(kImageWidth, kImageHeight, shippedJson(gain == sim::Gain::high));
    // Tables and gains are in place before the stages are built, so a stage can find them from the
    // start.
    writeFile(context.configer.dp_table_path, sensor.factoryTable(sim::Table::deadPixels, gain).bytes());
    writeFile(context.configer.cover_d_path, sensor.factoryTable(sim::Table::cover, gain).bytes());
    const Data gains = sensor.factoryTable(sim::Table::k, gain);
    fill(common_handle.k_data, {gains.samples().begin(), gains.samples().end()});
    kbc.emplace(context);
    blurred.emplace(context);
    dpc.emplace(context);
    rmvc.emplace(context);
    sensor.bringUp(gain);
    sensor.setScene(sim::Scene({25}));
  }

  /// Puts the next frame where the crop would.
  void capture() {
    const Data frame = sensor.capture();
    for (int y = 0; y < kImageHeight; ++y) {
      // The sensor's frame is wider than the image, so each row is cut out at the window's offset.
      const auto row =
          frame.samples().subspan((sim::kImageWindow.y + y) * sim::kFrameWidth + sim::kImageWindow.x);
      std::copy_n(row.begin(), kImageWidth, raw_frame + y * kImageWidth);
    }
    // `raw_frame` keeps the counts as captured, which the hot spot check needs later; the reversal
    // happens in the copy.
    fill(image_frame1, imageIn(raw_frame));
    hotmode_reverse(image_frame1, imageSamples());
  }

  void film(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      capture();
      Y14* image = image_frame1;
      for (TQISPPipline* stage : std::initializer_list<TQISPPipline*>{&*kbc, &*blurred, &*dpc, &*rmvc}) {
        ASSERT_EQ(run(*stage, image), 1);
        // Each stage delivers to `end`, and its result is the input of the next. After the last
        // stage, `end` holds what `unevenness` measures.
        image = end.inputBuffer();
      }
    }
  }

  /// Gives the frames that it took.
  int calibrateOnShutter() {
    sensor.setShutterOpen(false);
    int frames = 0;
    // The module itself puts the signal back to idle once it has enough frames, and that ends the
    // loop.
    for (b_calibration_priv_handle.signal = B_SIGNAL_CALIBRATE;
         b_calibration_priv_handle.signal != B_SIGNAL_IDLE; ++frames) {
      capture();
      b_calibration(&b_calibration_handle);
    }
    sensor.setShutterOpen(true);
    return frames;
  }

  /// The kelvins between the warmest and the coldest square of 16 by 16 pixels of the last frame filmed.
  double unevenness() const {
    std::array<double, 16 * 12> means{};
    const Y14* const image = end.inputBuffer();
    for (int i = 0; i < kImageWidth * kImageHeight; ++i) {
      // A pixel in row 20 and column 40 belongs to square 1 × 16 + 2 = 18. Dividing by the 256
      // pixels of a square while adding gives its mean.
      means[i / kImageWidth / 16 * 16 + i % kImageWidth / 16] += image[i] / 256.0;
    }
    const auto [coldest, warmest] = std::minmax_element(means.begin(), means.end());
    // Turns counts into kelvins, at 50 counts per kelvin in high gain and 8 in low.
    return (*warmest - *coldest) / (GetParam() == sim::Gain::high ? 50 : 8);
  }

  sim::Sensor sensor;
  // Optional, because the stages can be built only after the constructor's body has set up records
  // and tables.
  std::optional<TQISPKBCPipline> kbc;
  std::optional<TQISPBlurredScreenPipline> blurred;
  std::optional<TQISPDPCPipline> dpc;
  std::optional<TQISPRMVCPipline> rmvc;
};

TEST_P(UniformityTuning, HalfASecondOfShutterFlattensTheImage) {
  film();
  EXPECT_TRUE(blurred->blurredScreenChecked()) << "the offsets scatter by 200 counts";
  EXPECT_LE(calibrateOnShutter(), 12);
  // The verdict on the screen comes from a frame that runs through the stage, so one must follow
  // the calibration.
  film();
  EXPECT_FALSE(blurred->blurredScreenChecked());
  EXPECT_LT(unevenness(), 0.15);
}

TEST_P(UniformityTuning, DetectionFindsTheStuckPixelsAndNoOthers) {
  // One dead pixel sits in the last corner, and two are neighbours.
  sensor.age({.gainSpread = 0.02, .deadPixels = {{255, 191}, {100, 100}, {101, 100}}});
  // The gains need both scenes, the cooler and the warmer, before the calculation is requested.
  // The search for dead pixels comes after it.
  for (const auto& [signal, celsius] : {std::pair{K_SIGNAL_LOW, 20.0F}, {K_SIGNAL_HIGH, 60.0F}}) {
    sensor.setScene(sim::Scene({celsius}));
    for (k_calibration_priv_handle.signal = signal; k_calibration_priv_handle.signal != K_SIGNAL_IDLE;) {
      capture();
      k_calibration(&k_calibration_handle);
    }
  }
  k_calibration_priv_handle.signal = K_SIGNAL_CALCULATE;
  k_calibration(&k_calibration_handle);
  dp_auto_calibration(&dp_calibration_handle);

  std::vector<sim::Pixel> found;
  for (int i = 0; i < kImageWidth * kImageHeight; ++i) {
    // One bit per pixel, lowest bit first, and a cleared bit marks a dead one: pixel 13 is bit 5
    // of byte 1.
    if ((dp_table[i / 8] >> i % 8 & 1) == 0) found.push_back({i % kImageWidth, i / kImageWidth});
  }
  EXPECT_EQ(found, sensor.deadPixels());
}

TEST_P(UniformityTuning, ANewHousingPatternIsMeasuredAndRemoved) {
  sensor.age({.housingKelvin = 2});
  calibrateOnShutter();
  film();
  // The shutter calibration alone leaves the housing's pattern in the image.
  EXPECT_GT(unevenness(), 2);
  capture();
  // The pattern is measured on a frame that has been through `kbc` and `dpc` but not through the
  // correction being calibrated.
  run(*kbc);
  run(*dpc);
  rmvc_calibration(&rmvc_calibration_handle);
  film(20);
  EXPECT_LT(unevenness(), 0.2);
}

TEST_P(UniformityTuning, TheSunIsAHotSpotAndAHotPlateIsNot) {
  sd_init(kImageHeight, kImageWidth);
  calibrateOnShutter();
  for (const auto& [surface, result] : {std::pair{sim::kSun, kHotSpotFound}, {{600}, kNoHotSpot}}) {
    sensor.setScene(sim::Scene({25}).fillDisc({90, 60}, 4, surface));
    film();
    // Both arguments show the same frame, once as captured and once corrected, since `film` took
    // just one.
    EXPECT_EQ(sd_check(raw_frame, kbc->correctedImage()), result);
  }
}

// In low gain the pattern is ten counts deep, and its rounding would mislead the estimate.
TEST_P(UniformityTuning, TheIntensityFollowsAWarmHousingInHighGainOnly) {
  sensor.setFocalPlaneCelsius(55);
  calibrateOnShutter();
  film(220);
  // The product is 1.125 × 1.05 = 1.18125, which makes 1024 about 1210. The tolerance of 85 lies
  // well below that difference, so an intensity that stayed at 1024 fails in high gain.
  const double stronger = (1 + 25 * 0.005) * (1 + 25 * 0.002);
  const double expected = GetParam() == sim::Gain::high ? 1024 * stronger : 1024;
  EXPECT_NEAR(rmvc_correction_priv_handle.new_intensity, expected, 1024 * 0.1 / 1.2) << "0.1 K in a corner";
}

INSTANTIATE_TEST_SUITE_P(, UniformityTuning, testing::Values(sim::Gain::high, sim::Gain::low),
                         [](const auto& test) { return test.param == sim::Gain::high ? "High" : "Low"; });

}  // namespace
}  // namespace talov7::test
