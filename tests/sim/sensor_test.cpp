/*
 * Checks the simulated sensor against physics and against its own factory tables. Most tests set a
 * scene, capture a frame and turn it back into degrees with Thermography, which brings the sensor
 * up and measures the shutter when it is made; others look at the raw counts, which fall as the
 * scene gets warmer. Whatever has to be part of the shutter reference must therefore be set before
 * Thermography is constructed, and whatever should show as an error after it. Noise is switched
 * off where a test looks for small or fixed differences.
 */
#include "talov7/sim/sensor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "harness/harness.hpp"
#include "sim/thermography.hpp"

namespace talov7::sim {
namespace {

// Only the low eight bits of `value` reach the register.
void writeRegister(Sensor& sensor, std::uint16_t address, int value) {
  sensor.writeRegisters(address, std::array{static_cast<std::uint8_t>(value)});
}

// Captures a new frame on each call, so two calls differ by their noise.
Statistics rawLevel(Sensor& sensor, Area area = kPicture) {
  const Data frame = sensor.capture();
  return statisticsOf(area, [&](int x, int y) { return sampleAt(frame, x, y); });
}

double rawLevelAt(Sensor& sensor, float celsius) {
  sensor.setScene(Scene({celsius}));
  return rawLevel(sensor).mean;
}

TEST(Sensor, FactoryTablesGiveTrueTemperaturesInEveryPixel) {
  struct Range {
    Gain gain;
    std::vector<float> scenes;
    double tolerance;
  };
  const Range ranges[] = {{Gain::high, {-10, 25, 80, 150}, 0.3}, {Gain::low, {0, 25, 200, 550}, 0.8}};
  Sensor sensor(7);
  sensor.setNoise(0, 0);
  for (const Range& range : ranges) {
    for (const double focalPlane : {15.0, 30.0, 45.0}) {
      // Set before Thermography is made, so that its shutter reference is taken at the same focal
      // plane temperature as the scenes.
      sensor.setFocalPlaneCelsius(focalPlane);
      const Thermography camera(sensor, range.gain);
      for (const float celsius : range.scenes) {
        sensor.setScene(Scene({celsius}));
        const Data frame = sensor.capture();
        double worst = 0;
        for (int i = 0; i < kImageWidth * kImageHeight; ++i) {
          // A dead pixel gives NaN, which fmax() passes over, so it doesn't count towards the
          // worst error.
          worst =
              std::fmax(worst, std::abs(camera.celsius(frame, i % kImageWidth, i / kImageWidth) - celsius));
        }
        EXPECT_LT(worst, range.tolerance) << celsius << " °C seen at " << focalPlane << " °C";
      }
    }
  }
}

TEST(Sensor, CountsFallWithPlanckRadianceAndClipAtZero) {
  Sensor sensor;
  sensor.bringUp(Gain::high);
  // Divided by the 10 K between the scenes; the colder scene gives the higher count, so the result
  // is positive.
  const double perKelvin = (rawLevelAt(sensor, 20) - rawLevelAt(sensor, 30)) / 10;
  EXPECT_NEAR(perKelvin, 50, 1.5);

  // From the tables of black-body fractions: 8 to 14 µm hold 54.9 and 177 W/(m²·sr) at
  // 300 and 400 K, and the radiance grows by 0.82 per kelvin at 25 °C.
  EXPECT_NEAR((rawLevelAt(sensor, 26.85F) - rawLevelAt(sensor, 126.85F)) / perKelvin, (177 - 54.9) / 0.82, 3);

  // So hot a scene would drive the high-gain count below zero; it stops at 0.
  sensor.setScene(Scene({400}));
  EXPECT_EQ(sampleAt(sensor.capture(), 128, 96), 0);

  sensor.bringUp(Gain::low);
  EXPECT_NEAR((rawLevelAt(sensor, 20) - rawLevelAt(sensor, 30)) / 10, 8, 0.3);
}

TEST(Sensor, ASurfaceMirrorsItsSurroundingsByWhatItDoesNotEmit) {
  Sensor sensor;
  const Thermography camera(sensor, Gain::high);
  // The second value is the emissivity. At 0 the surface only mirrors, so its own 80 °C must not
  // show at all.
  sensor.setScene(Scene({80, 0}).setAmbientCelsius(10));
  EXPECT_NEAR(camera.measure().mean, 10, 0.1);

  // 5 % of the 57 W/(m²·sr) between 25 and 80 °C, at 1.25 per kelvin.
  sensor.setScene(Scene({80, 0.95F}));
  // 0.05 * 57 / 1.25 is about 2.3 K, which leaves 77.7 °C.
  EXPECT_NEAR(camera.measure().mean, 77.7, 0.15);
}

TEST(Sensor, TemporalNoiseIsFiftyMillikelvinWithStripesOnTop) {
  Sensor sensor;
  sensor.bringUp(Gain::high);
  sensor.setScene(Scene({25}));
  // Subtracting two frames removes the pattern that is the same in both and leaves only what
  // changes, with √2 times the noise of one frame.
  const auto flickerOf = [&](Area area) {
    const Data first = sensor.capture();
    const Data second = sensor.capture();
    return statisticsOf(area, [&](int x, int y) { return sampleAt(first, x, y) - sampleAt(second, x, y); });
  };
  sensor.setNoise(1, 0);
  // 50 counts are one kelvin at high gain, so a deviation near 3.5 counts between the frames means
  // 0.05 K in each.
  EXPECT_NEAR(flickerOf(kPicture).deviation / std::sqrt(2) / 50, 0.05, 0.005);

  sensor.setNoise(0, 1);
  // A single row shows the stripes that differ from column to column, a single column those that
  // differ from row to row.
  EXPECT_GT(flickerOf({0, 0, kImageWidth, 1}).deviation, 1);
  EXPECT_GT(flickerOf({0, 0, 1, kImageHeight}).deviation, 1);
}

TEST(Sensor, TheSeedDecidesEveryFrame) {
  // The third frame also proves that the noise advances in the same way from frame to frame.
  const auto thirdFrame = [](std::uint32_t seed) {
    Sensor sensor(seed);
    sensor.bringUp(Gain::high);
    sensor.capture();
    sensor.capture();
    return sensor.capture();
  };
  EXPECT_TRUE(thirdFrame(5) == thirdFrame(5));
  EXPECT_FALSE(thirdFrame(5) == thirdFrame(6));
}

TEST(Sensor, TheRoomsTargetsAreFlatAndStayUncoveredWhileTheHandWaves) {
  Sensor sensor;
  sensor.setNoise(0, 0);
  const Thermography camera(sensor, Gain::high);
  const std::vector<Target> targets = roomTargets();
  EXPECT_LT(targets.front().celsius, 10);
  EXPECT_GT(targets.back().celsius, 80);
  Data previous;
  for (int step = 0; step < 8; ++step) {
    const Data frame = sensor.capture(std::chrono::milliseconds(375));
    // Noise is off, so only movement in the scene can make two frames differ.
    EXPECT_FALSE(frame == previous);
    previous = frame;
    for (const Target& target : targets) {
      const auto read = statisticsOf(target.area, [&](int x, int y) { return camera.celsius(frame, x, y); });
      EXPECT_NEAR(read.mean, target.celsius, 0.1) << target.name;
      EXPECT_LT(read.deviation, 0.05) << target.name;
    }
  }
}

TEST(Sensor, AChangingSceneLeavesNoTraceInLaterFrames) {
  const auto change = [](int step, Scene& scene) {
    // Rebuilds the whole scene from the step alone. The warm rectangle starts partly above the
    // picture, at y = -1, and then moves on; the sun shows only in steps 2 and 3, and the other
    // surroundings only in step 5. Each has to vanish again without residue.
    scene = Scene({20}).fill({15 * step, 16 * step - 1, 17, 9}, {60});
    if (step == 2 || step == 3) scene.fillDisc({250, 40 * step}, 4, kSun);
    if (step == 5) scene.setAmbientCelsius(40).fill({0, 0, 9, 9}, {20, 0.5F});
  };
  Sensor moving;
  moving.setScene(Scene(), [&](double seconds, Scene& scene) { change(static_cast<int>(seconds), scene); });
  moving.setNoise(0, 0);
  moving.bringUp(Gain::high);
  // A new sensor with the same seed has no past, so an equal frame proves that the moving one kept
  // nothing of earlier steps.
  for (int step = 0; step < 7; ++step) {
    Sensor fresh;
    Scene scene;
    change(step, scene);
    fresh.setScene(scene);
    fresh.setNoise(0, 0);
    fresh.bringUp(Gain::high);
    EXPECT_TRUE(moving.capture(std::chrono::seconds(1)) == fresh.capture()) << step;
  }
}

TEST(Sensor, OnlyASunLikeSourceReadsFullScaleAndItSitsInAHotHalo) {
  Sensor sensor;
  for (const Gain gain : {Gain::high, Gain::low}) {
    const Thermography camera(sensor, gain);
    // Neither extreme cold, which gives high counts, nor 900 °C may reach 16383, so that value is
    // left to the sun.
    sensor.setScene(Scene({-200}).fillDisc({100, 100}, 4, {900}));
    EXPECT_THAT(sensor.capture().samples(), testing::Each(testing::Lt(16383)));

    sensor.setScene(Scene().fillDisc({100, 100}, 4, kSun));
    const Data frame = sensor.capture();
    // Walks right from the centre to the last pixel at full scale. With a radius of 4 that is
    // expected at 104, give or take one.
    int edge = 100;
    while (sampleAt(frame, edge + 1, 100) == 16383) ++edge;
    EXPECT_NEAR(edge, 104, 1);
    EXPECT_GT(camera.corrected(frame, edge + 5, 100), 16383 - 9000);
    EXPECT_NEAR(camera.celsius(frame, edge + 20, 100), 25, 1);

    // The closed shutter hides the sun as well. The next round's Thermography opens it again.
    sensor.setShutterOpen(false);
    EXPECT_LT(sampleAt(sensor.capture(), 100, 100), 16383);
  }
}

TEST(Sensor, AWarmingFocalPlaneKeepsTheMeanTrueButNeedsTheShutter) {
  Sensor sensor;
  sensor.setNoise(0, 0);
  sensor.setScene(Scene({40}));
  Thermography camera(sensor, Gain::high);
  // The shutter reference now belongs to another temperature. The mean stays true because each
  // frame carries its focal plane reading, but the pixels drift apart until the shutter is
  // measured again.
  sensor.setFocalPlaneCelsius(45);
  EXPECT_NEAR(camera.measure().mean, 40, 0.1);
  EXPECT_GT(camera.measure().deviation, 0.2);
  camera.measureShutter();
  EXPECT_LT(camera.measure().deviation, 0.05);
}

TEST(Sensor, AgeingShowsAndTheShutterRepairsOnlyWhatItSees) {
  // A closed shutter shows every pixel the same surface, so it can reveal offsets and stripes, but
  // not a wrong gain, a common bias, a warm housing or a dead pixel.
  struct Case {
    const char* name;
    Ageing ageing;
    bool shutterRepairs;
  };
  const Case cases[] = {
      {"gain", {.gain = 1.05}, false},
      {"bias", {.biasKelvin = 2}, false},
      {"pixel gains", {.gainSpread = 0.03}, false},
      {"housing", {.housingKelvin = 5}, false},
      {"dead pixel", {.deadPixels = {{10, 20}, {-1, 999}}}, false},
      {"pixel offsets", {.offsetSpread = 80}, true},
      {"stripes", {.stripeSpread = 50}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Sensor sensor;
    sensor.setNoise(0, 0);
    sensor.setScene(Scene({70}));
    const Data factoryK = sensor.factoryTable(Table::k, Gain::high);
    Thermography camera(sensor, Gain::high);
    const auto error = [&] {
      const Statistics read = camera.measure({0, 0, 40, 40});
      // Combines the shift of the mean with the spread, so both a common error and a pattern
      // count.
      return std::hypot(read.mean - 70, read.deviation);
    };
    // Aged after the reference was taken, so that every kind of ageing shows at first.
    sensor.age(test.ageing);
    EXPECT_GT(error(), 0.5);
    camera.measureShutter();
    EXPECT_EQ(error() < 0.1, test.shutterRepairs);
    // Ageing changes the sensor but not its factory record.
    EXPECT_TRUE(sensor.factoryTable(Table::k, Gain::high) == factoryK);
  }
}

TEST(Sensor, OffsetCodesChosenPixelByPixelEvenOutTheLevels) {
  Sensor sensor;
  sensor.age({.offsetSpread = 400});
  sensor.bringUp(Gain::high);
  sensor.setShutterOpen(false);
  // Larger than any possible miss, so code 0 is always taken first.
  std::vector<int> misses(260 * 202, 99999);
  std::vector<std::uint8_t> codes(misses.size());
  for (int code = 0; code < 16; ++code) {
    // Register 285 gives all pixels the same code, so 16 frames try every code on every pixel.
    writeRegister(sensor, 285, code);
    const Data frame = sensor.capture();
    for (std::size_t i = 0; i < misses.size(); ++i) {
      const int miss = std::abs(frame.samples()[i] - 8000);
      // Has to come before the minimum is updated, or no miss would ever be smaller. On a tie the
      // lower code stays.
      if (miss < misses[i]) codes[i] = code;
      misses[i] = std::min(misses[i], miss);
    }
  }
  // Still with code 15 everywhere, the last one tried.
  EXPECT_GT(rawLevel(sensor).deviation, 400);

  std::vector<std::uint8_t> packed;
  // The even pixel goes into the low four bits: codes 3 and 10 make 0xA3.
  for (std::size_t i = 0; i < codes.size(); i += 2) packed.push_back(codes[i] | codes[i + 1] << 4);
  writeRegister(sensor, 284, 0);
  // The first 260 bytes, two rows of 260 codes, have an address of their own; the other 200 rows
  // follow from 0x8000.
  sensor.writeRegisters(0xE590, std::span(packed).first(260));
  sensor.writeRegisters(0x8000, std::span(packed).subspan(260));
  const Data frame = sensor.capture();
  for (std::size_t i = 0; i < misses.size(); ++i) {
    // The noise is drawn anew, so the misses agree only to within 30 counts.
    ASSERT_NEAR(std::abs(frame.samples()[i] - 8000), misses[i], 30) << i;
  }
  EXPECT_NEAR(rawLevel(sensor).mean, 8000, 30);
  EXPECT_LT(rawLevel(sensor).deviation, 270);
}

TEST(Sensor, TheTrimsInItsRecordAreTheOnesThatReadTrue) {
  Sensor sensor(3);
  sensor.setScene(Scene({100}));
  const Thermography camera(sensor, Gain::high);
  const Data record = sensor.factoryTable(Table::trims, Gain::high);
  // Six bits spread over two bytes: the top bit of byte 28 is the lowest, and five bits of byte 29
  // lie above it. 0x80 and 0x03 give 1 + 6 = 7.
  const int adcGain = record.bytes()[28] >> 7 | (record.bytes()[29] & 0x1F) << 1;
  // Two steps off must be visible, or the true reading below would prove nothing about the record.
  writeRegister(sensor, 27, adcGain + 2);
  EXPECT_GT(camera.measure().mean, 101);
  writeRegister(sensor, 27, adcGain);
  writeRegister(sensor, 33, record.bytes()[31]);
  EXPECT_NEAR(camera.measure().mean, 100, 0.1);
}

TEST(Sensor, WritesItsTablesAsFilesOfTheSizesThatTheIspReads) {
  const Path folder = test::scratchDirectory() / "tables";
  ASSERT_TRUE(Sensor().writeFactoryTables(Gain::low, folder));
  // The sizes follow from the picture: `k.bin` has 2 bytes for each of 256 * 192 pixels, `dp.bin`
  // one bit for each, and `ooc.bin` half a byte for each of 260 * 202.
  const std::pair<const char*, std::size_t> expected[] = {
      {"kt.bin", 2402}, {"bt.bin", 2402},     {"nuc_t.bin", 16384},   {"tempparam.bin", 48}, {"k.bin", 98304},
      {"dp.bin", 6144}, {"cover.bin", 98304}, {"smartData.bin", 256}, {"ooc.bin", 26260}};
  for (const auto& [name, size] : expected) EXPECT_EQ(files::size(folder / name), size) << name;
  // The path names an existing file, so no folder can be made there and the call has to report
  // failure.
  EXPECT_FALSE(Sensor().writeFactoryTables(Gain::low, folder / "kt.bin"));
}

}  // namespace
}  // namespace talov7::sim
