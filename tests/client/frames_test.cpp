/*
 * Follows frames from the simulated sensor to the observers, then tests temperature queries on
 * hand-made maps and the saving of pictures. Tests of the picture use a scene with one hot patch,
 * whose place and colour show what rotation, mirroring and palette did. Where the exact sequence
 * of frames matters, the camera is stepped by hand and the queues settle between steps. Map values
 * are sixteenths of a kelvin, so 4800 means 300 K or 26.85 °C.
 */
#include <atomic>
#include <cmath>
#include <vector>

#include "client/fixture.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/support/location_manager.hpp"

namespace talov7::test {
namespace {

using Frames = ClientTest;

/// A cool wall with a hot patch near its top-left corner.
sim::Scene patchAtTopLeft() {
  // The patch covers columns 10 to 49 and rows 20 to 59, so its centre is near (30, 40), the point
  // that the tests look up.
  return sim::Scene({20}).fill({10, 20, 40, 40}, {70});
}

bool isGrey(Image::Pixel pixel) {
  return pixel.red == pixel.green && pixel.green == pixel.blue;
}

TEST_F(Frames, RotationAndMirroringMoveThePictureAndItsMapAlike) {
  using Rotation = TQIRRotationType;
  // Each point is where (30, 40) of the 256 x 192 picture ends up. Portrait gives (191 - 40, 30) =
  // (151, 30), and upside down gives (255 - 30, 191 - 40) = (225, 151). The unknown value 9 must
  // act like portrait.
  const struct {
    Rotation rotation;
    Size size;
    Point patch;
  } cases[] = {{Rotation::landscape, {256, 192}, {30, 40}},
               {Rotation::portrait, {192, 256}, {151, 30}},
               {Rotation::landscapeUpsideDown, {256, 192}, {225, 151}},
               {Rotation::portraitUpsideDown, {192, 256}, {40, 225}},
               {static_cast<Rotation>(9), {192, 256}, {151, 30}}};
  ASSERT_TRUE(startAndCycle());
  show(patchAtTopLeft());
  for (const auto& [rotation, size, patch] : cases) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(rotation) << (mirrored ? " mirrored" : ""));
      client.setIrRotationType(rotation);
      client.setMirrorIR(mirrored);
      const Frame frame = nextFrame();
      ASSERT_EQ(frame.image.size(), size);
      // Mirroring swaps columns after the rotation, so it counts from the rotated width: 30
      // becomes 225 in a picture 256 wide.
      const int x = int(mirrored ? size.width - 1 - patch.x : patch.x);
      const int y = int(patch.y);
      const int width = frame.image.width();
      EXPECT_NEAR(frame.solvedTemp.samples()[y * width + x] / 16.0 - 273.15, 70, 0.5);
      // Compares the patch with its mirror image in the same row, which is cool wall, so a picture
      // that was flipped wrongly fails.
      EXPECT_GT(frame.image.pixel(x, y).red, frame.image.pixel(width - 1 - x, y).red + 30);
      EXPECT_NEAR(frame.image.pixel(x, y).red, frame.solvedIR.samples()[y * width + x] & 0xFF, 1);
      EXPECT_EQ(frame.originalTemp, client.shotTempBuffer());
      EXPECT_EQ(frame.originalIR, host->heard.get().raw.first(98304));
    }
  }
}

TEST_F(Frames, ThePaletteColoursOnlyWhatLiesWithinTheLimitsInTheUsersUnit) {
  client.setIrRotationType(TQIRRotationType::landscape);
  ASSERT_TRUE(startAndCycle());
  show(patchAtTopLeft());
  const auto coloured = [&] {
    const Image image = nextFrame().image;
    // The first point lies in the patch at 70 °C and the second on the wall at 20 °C. Landscape
    // keeps the sensor's coordinates.
    return std::pair(!isGrey(image.pixel(30, 40)), !isGrey(image.pixel(128, 96)));
  };
  EXPECT_EQ(coloured(), std::pair(false, false));
  client.setCurrentPseudoMode(TQPseudoMode::rainbow);
  EXPECT_EQ(coloured(), std::pair(true, true));
  client.setMinTemp(60);
  EXPECT_EQ(coloured(), std::pair(true, false));
  client.setTempUnitType(TQTempUnitType::fahrenheit);
  client.setMaxTemp(100);
  // The limits are now read in Fahrenheit, the earlier 60 included. The wall at 68 °F lies between
  // 60 and 100, while the patch at 158 °F is above them.
  EXPECT_EQ(coloured(), std::pair(false, true));
}

TEST_F(Frames, ASlowObserverGetsTheNewestFrame) {
  struct Slow : TQISPImageHandleInterface {
    void didReceivedSolvedImage(const Image&, const Data& raw, const Data&, const Data&,
                                const Data&) override {
      seen.with([&](std::vector<Data>& frames) { frames.push_back(raw); });
      Clock::sleep(1s);
    }
    Guarded<std::vector<Data>> seen;
  };
  const auto slow = std::make_shared<Slow>();
  camera->setStepped(true);
  ASSERT_TRUE(start());
  client.addParamObserver(slow);
  std::vector<Data> sent;
  for (int i = 0; i < 4; ++i) {
    settle();
    sent.push_back(camera->step().first(98304));
  }
  MainLoop::runFor(5s);
  EXPECT_EQ(host->heard.get().rawFrames, 4);
  // The first frame keeps the observer busy for a second of driven time. The frames that arrive
  // meanwhile replace one another, so only the last is waiting when it returns, while the quick
  // host has heard all four.
  EXPECT_THAT(slow->seen.get(), testing::ElementsAre(sent[0], sent[3]));
}

TEST_F(Frames, ShortAndFrozenFramesAreOnlyPassedOnRaw) {
  camera->setStepped(true);
  ASSERT_TRUE(start());
  settle();
  const Data blank = client.shotIRBuffer();
  EXPECT_EQ(blank.size(), 98304U);
  // One 16-bit sample short of a full 260 x 204 capture, so it cannot be processed. The next frame
  // is complete but meets a frozen image; both must leave the solved count and the IR buffer
  // untouched.
  camera->sendFrame(camera->sensor().capture().first(260 * 204 * 2 - 2));
  settle();
  client.setFrozenImage(true);
  camera->step();
  settle();
  EXPECT_EQ(host->heard.get().rawFrames, 2);
  EXPECT_EQ(host->heard.get().frames, 0);
  EXPECT_EQ(client.shotIRBuffer(), blank);
}

using Queries = ClientTest;

TEST_F(Queries, AnswerUncorrectedWithoutAnIspAndRefuseWhatLiesOutsideTheMap) {
  // 300 K, with a block of 350 K at columns 20 to 29 of rows 10 to 19.
  std::vector<std::uint16_t> map(256 * 192, 4800);
  for (int y = 10; y < 20; ++y) std::fill_n(&map[y * 256 + 20], 10, 5600);
  client.setV_emissivity(0.5F);

  // The width exceeds 256 by 65536, so it is the same in its low 16 bits, and the query is
  // answered. A point's coordinate that is too large by 65536 is refused further down.
  const auto point = client.getPointTempWithImagePoint({21.9, 11.2}, 256 + 65536, 192, map).value();
  EXPECT_FLOAT_EQ(*point.org_averageTemp, 76.85F);
  EXPECT_NEAR(*point.averageTemp, 76.85F, 1e-4);
  EXPECT_FALSE(point.maxTemp || point.minTemp);

  // Both queries run from the larger coordinates to the smaller, so the ends may come in either
  // order.
  const auto line = client.getLineTempWithImageStartPoint({40, 15}, {0, 15}, 256, 192, map).value();
  const auto rectangle = client.getRectTempWithImageStartPoint({50, 40}, {10, 5}, 256, 192, map).value();
  for (const TQTempMeasureResponse& response : {line, rectangle}) {
    EXPECT_NEAR(*response.maxTemp, 76.85, 1e-4);
    EXPECT_NEAR(*response.minTemp, 26.85, 1e-4);
    EXPECT_TRUE((Rect{20, 10, 10, 10}).contains(response.maxCor));
  }
  // The block's 100 cells are 50 K warmer than the other cells of the 40 x 35 area, which raises
  // the mean by about 3.57 K to 30.42 °C.
  EXPECT_NEAR(*rectangle.averageTemp, 26.85 + 50.0 * 100 / (40 * 35), 0.3);

  for (const Point outside :
       {Point{256, 5}, {5, -1}, {NAN, 5}, {5, INFINITY}, {65536 + 5, 5}, {1e30, 1e30}}) {
    EXPECT_FALSE(client.getPointTempWithImagePoint(outside, 256, 192, map));
    EXPECT_FALSE(client.getLineTempWithImageStartPoint({0, 0}, outside, 256, 192, map));
    EXPECT_FALSE(client.getRectTempWithImageStartPoint({0, 0}, outside, 256, 192, map));
  }
  EXPECT_FALSE(client.getLineTempWithImageStartPoint({3, 3}, {3.5, 3.5}, 256, 192, map));
  EXPECT_FALSE(client.getPointTempWithImagePoint({5, 5}, 256, 193, map));
}

TEST_F(Queries, OnSeveralThreadsDuringRebuildsAreCorrectedOrUncorrectedAndNeverAnythingElse) {
  const std::vector<std::uint16_t> map(256 * 192, 5600);
  const auto ask = [&] {
    return *client.getLineTempWithImageStartPoint({0, 0}, {90, 70}, 256, 192, map)->maxTemp;
  };
  client.setV_emissivity(0.8F);
  client.setV_environmental_temperature(0);
  client.setV_target_distance(5);
  ASSERT_TRUE(start());
  settle();
  // 76.85 °C is the uncorrected answer for this map, so a value above 80 proves that the
  // correction is at work before the rebuilds begin.
  const float corrected = ask();
  ASSERT_GT(corrected, 80);

  std::atomic<bool> rebuilding = true;
  inParallel(3, [&](int thread) {
    if (thread == 0) {
      for (int i = 0; i < 5; ++i) client.setISPGainMode(true);
      rebuilding = false;
    }
    while (rebuilding) ASSERT_THAT(ask(), testing::AnyOf(corrected, 76.85F));
  });
  EXPECT_EQ(ask(), corrected);
}

class Capture : public ClientTest {
 protected:
  std::optional<Path> shoot(const std::optional<Image>& image) {
    // The callback writes to this local by reference, so the result has to be there before
    // takeShotByImage returns. The initial text shows up in the comparison if it is not.
    std::optional<Path> saved = "never completed";
    client.takeShotByImage(image, [&](const std::optional<Path>& path) { saved = path; });
    return saved;
  }
};

TEST_F(Capture, SavesThePictureLosslesslyAndWithTheLocationOnceItIsKnown) {
  ASSERT_TRUE(startAndCycle());
  const Image picture = nextFrame().image;
  const Path first = shoot(picture).value();
  EXPECT_EQ(first.filename(), TQClient::generatedTransportID(Clock::wallTime()) + ".jpg");
  EXPECT_EQ(TQClient::generatedTransportID(std::chrono::system_clock::time_point(1700000000123600us)),
            "1700000000124");
  EXPECT_EQ(Image::load(Path(first).replace_extension(".png"))->rgba(), picture.rgba());
  EXPECT_EQ(KWPhotoLibraryService::getImageGPSInfo(*files::read(first)), std::nullopt);

  // File names are times in milliseconds, so without this step the second picture would get the
  // name of the first.
  MainLoop::runFor(1ms);
  KWLocationManager::sharedLocationManager().startLocation();
  location::report({-33.9, 18.4});
  EXPECT_EQ(outputOf("exiftool -c %+.4f -p '$Composite:GPSLatitude $Composite:GPSLongitude' " +
                     shoot(picture)->string()),
            "-33.9000 +18.4000\n");
  EXPECT_EQ(KWServiceManager::service<KWPhotoLibraryService>()->getAllDatas().size(), 2U);
}

TEST_F(Capture, GivesNoPathWhenNothingWasSaved) {
  EXPECT_EQ(shoot(std::nullopt), std::nullopt);
  // A file now stands where the folder for pictures belongs, so a valid picture cannot be saved
  // and the callback must get no path.
  ASSERT_TRUE(files::replace(sandbox::documents() / "image", {}));
  EXPECT_EQ(shoot(Image::fromRgba(3, 3, Data::copyOf(std::string(36, '\xFF')))), std::nullopt);
}

}  // namespace
}  // namespace talov7::test
