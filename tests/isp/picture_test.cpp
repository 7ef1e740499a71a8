// The picture that the shipped settings make of the simulated sensor's frames. Figures are grey levels.

#include <cmath>

#include "isp/client_fixture.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::test {
namespace {

using sim::Area;
using sim::Gain;
using testing::AllOf;
using testing::Gt;
using testing::Lt;

/// Places in the room: the wall at 22.5 °C, and the middle of the radiator's first rib at 41 °C.
constexpr Area kWall = {185, 15, 40, 30};
constexpr Area kRadiator = {11, 118, 3, 6};

/// Half a second.
constexpr int kSettlingFrames = 12;

/// A gain, and whether the tone mapping is the dual-platform one.
class Picture : public IspClientTest, public testing::WithParamInterface<std::tuple<Gain, bool>> {
 protected:
  // The member initialisers have run before this body, so gain and hottest are already set here.
  // The factory tables and the configuration go to disk before setUpIsp, because the set-up works
  // from those files; the client's own switches follow it.
  Picture() {
    configer.gainHigh = gain == Gain::high;
    EXPECT_TRUE(sensor.writeFactoryTables(gain, configer.kt_path.parent_path()));
    writeFile(configer.json_path, shippedJson(configer.gainHigh));
    sensor.bringUp(gain);
    setUpIsp();
    client.setSnrOpened(true);
    // True as the second parameter keeps AGC3 on, hence the negation; false disables it and gives
    // the cases named Agc2.
    client.setAgc3Disable(!std::get<bool>(GetParam()));

    // One calibration on the closed shutter precedes all filming. The shutter has to stay closed
    // until feedCalibrations returns, since each frame captured for it must show the shutter and
    // not a scene.
    sensor.setShutterOpen(false);
    client.bCalibration(nullptr);
    feedCalibrations([&] { return sensor.capture(); });
    sensor.setShutterOpen(true);
  }

  void film(int frames = 1) {
    // value() throws when a frame yields no picture, so a dropped frame fails the test instead of
    // leaving the previous image to be measured again.
    for (int i = 0; i < frames; ++i) image_ = feed(sensor.capture()).value().image;
  }

  void lookAt(const sim::Scene& scene) {
    sensor.setScene(scene);
    film(kSettlingFrames);
  }

  // Needs an earlier film() and an area that lies within the image.
  double grey(Area area) const {
    const std::uint16_t* samples = image_.samples().data();
    double sum = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      // The grey level is the low byte of a sample; the high byte is masked off.
      for (int x = area.x; x < area.x + area.width; ++x) sum += samples[y * kWidth + x] & 0xFF;
    }
    return sum / (area.width * area.height);
  }

  /// The root mean square by which the tiles of an even area differ from it.
  double unevenness(Area area, int tileWidth, int tileHeight) const {
    const double mean = grey(area);
    double squares = 0;
    // The tile size has to divide the area exactly, or the last tiles would reach beyond it.
    for (int y = area.y; y < area.y + area.height; y += tileHeight) {
      for (int x = area.x; x < area.x + area.width; x += tileWidth) {
        squares += std::pow(grey({x, y, tileWidth, tileHeight}) - mean, 2);
      }
    }
    // Each tile counts by its share of the area. For 128 × 176 pixels in tiles of 128 × 1 that is
    // 128 / 22528 = 1 / 176, the plain mean over the rows.
    return std::sqrt(squares * tileWidth * tileHeight / (area.width * area.height));
  }

  /// The largest change of an area from one frame to the next.
  double flicker(Area area) {
    double largest = 0;
    for (int frame = 0; frame < 10; ++frame) {
      // Neighbouring frames are compared, so a jump shows here while a slow drift does not add up.
      const double before = grey(area);
      film();
      largest = std::max(largest, std::abs(grey(area) - before));
    }
    return largest;
  }

  const Gain gain = std::get<Gain>(GetParam());
  // Computed from gain, which therefore has to be declared before it.
  const sim::Surface hottest = {gain == Gain::high ? 150.0F : 500.0F};
  sim::Sensor sensor;

 private:
  Data image_;
};

INSTANTIATE_TEST_SUITE_P(, Picture, testing::Combine(testing::Values(Gain::high, Gain::low), testing::Bool()),
                         [](const auto& setting) {
                           return std::string(std::get<Gain>(setting.param) == Gain::high ? "High" : "Low") +
                                  (std::get<bool>(setting.param) ? "GainAgc3" : "GainAgc2");
                         });

TEST_P(Picture, TheRoomFillsTheGreyScaleFromColdToWarmAndStandsStill) {
  lookAt(sim::room());
  const std::vector<sim::Target> targets = sim::roomTargets();
  // Ordered from cold to warm. The loop below wants more than 12 grey levels from each entry to
  // the next, so an added area must keep the order.
  const Area warming[] = {targets[0].area, targets[1].area, kWall,
                          kRadiator,       targets[2].area, targets[3].area};
  EXPECT_THAT(grey(warming[0]), AllOf(Gt(2), Lt(24)));
  EXPECT_THAT(grey(kWall), AllOf(Gt(80), Lt(140)));
  EXPECT_THAT(grey(warming[5]), AllOf(Gt(232), Lt(253)));
  for (std::size_t i = 1; i < std::size(warming); ++i) {
    EXPECT_GT(grey(warming[i]), grey(warming[i - 1]) + 12) << i;
  }
  EXPECT_LT(flicker(kWall), 1.5);
}

// With little else to spend the grey scale on, equalisation would spend it on the noise.
TEST_P(Picture, ABareWallBehindAWarmObjectShowsNoNoiseStripesOrFlicker) {
  constexpr Area kBare = {8, 8, 128, 176};
  lookAt(sim::Scene({22}).fillDisc({200, 96}, 24, {34}));
  EXPECT_GT(grey({190, 86, 20, 20}), grey(kBare) + 40);
  // Tiles of one pixel show the noise, whole rows and whole columns show stripes. Averaging along
  // a line takes out most of the pixel noise, which is why the limit drops from 5 to 2.
  EXPECT_LT(unevenness(kBare, 1, 1), 5);
  EXPECT_LT(unevenness(kBare, kBare.width, 1), 2);
  EXPECT_LT(unevenness(kBare, 1, kBare.height), 2);
  EXPECT_LT(flicker(kBare), 3);
}

TEST_P(Picture, EdgesAreAsSharpAsTheLensAndHaveNoHalo) {
  constexpr int kEdge = 128;
  constexpr int kTops[] = {16, 72, 128};
  const sim::Surface plates[] = {{35}, {70}, hottest};
  sim::Scene scene = sim::room().fill({96, 0, 80, kHeight}, {20});
  // The plates cover rows 16 to 55, 72 to 111 and 128 to 167, and have 32 columns of even 20 °C
  // background to their left.
  for (int i = 0; i < 3; ++i) scene.fill({kEdge, kTops[i], 32, 40}, plates[i]);
  lookAt(scene);

  for (const int top : kTops) {
    // Averages the middle 20 of a plate's 40 rows in one column. Offset 0 is the plate's first
    // column and -1 the last one of the background; 12 columns away on either side lie the levels
    // taken as undisturbed.
    const auto column = [&](int offset) { return grey({kEdge + offset, top + 10, 1, 20}); };
    const double step = column(12) - column(-12);
    ASSERT_GT(step, 50) << top;
    // The lens spreads an edge over the pixels -1 and 0.
    for (const int offset : {-5, -4, -3, -2, 1, 2, 3, 4}) {
      EXPECT_NEAR(column(offset), column(offset < 0 ? -12 : 12), 0.08 * step) << top << ", " << offset;
    }
  }
}

TEST_P(Picture, AHotObjectNeitherBlacksOutTheRoomNorMakesItFlash) {
  lookAt(sim::room());
  const double wall = grey(kWall);
  const double contrast = grey(kRadiator) - wall;

  sensor.setScene(sim::room().fillDisc({110, 55}, 26, hottest));
  for (int frame = 0; frame < kSettlingFrames; ++frame) {
    film();
    // Checked from the first frame with the hot object on, without settling, because a flash would
    // be over after a few frames.
    EXPECT_THAT(grey(kWall) / wall, AllOf(Gt(0.65), Lt(1.15))) << frame;
  }
  EXPECT_GT(grey(kRadiator) - grey(kWall), contrast / 2);
  EXPECT_GT(grey({100, 45, 20, 20}), grey(sim::roomTargets().back().area) + 24) << "it outshines the kettle";
}

TEST_P(Picture, AnObjectBeyondTheGainsRangeIsWhiteInARoomThatStaysVisible) {
  // That is 300 °C in high gain and 1000 °C in low gain.
  lookAt(sim::room().fillDisc({110, 55}, 26, {2 * hottest.celsius}));
  EXPECT_LT(flicker(kWall), 1.5);
  EXPECT_GT(grey(kWall), 60);
  EXPECT_GT(grey(kRadiator), grey(kWall) + 32);
  EXPECT_GT(grey({100, 45, 20, 20}), 240);
}

}  // namespace
}  // namespace talov7::test
