// The whole ISP on the simulated sensor: what it measures, and what each calibration repairs.

#include <bit>
#include <cmath>
#include <filesystem>
#include <random>
#include <regex>

#include "isp/client_fixture.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"

namespace talov7::test {
namespace {

using sim::Gain;

/// What is promised for each gain, in °C and kelvin.
struct Range {
  Gain gain;
  float coldest;
  float hottest;
  double tolerance;

  float at(double share) const { return static_cast<float>(coldest + share * (hottest - coldest)); }
};

void PrintTo(const Range& range, std::ostream* out) {
  *out << (range.gain == Gain::high ? "HighGain" : "LowGain");
}

constexpr Range kHighGain = {Gain::high, -10, 150, 0.5};
constexpr Range kLowGain = {Gain::low, 0, 550, 2};

constexpr sim::Area kWholeImage = {0, 0, sim::kImageWidth, sim::kImageHeight};

/// The frames that the temporal filter needs after a change of scene.
constexpr int kSettlingFrames = 6;

/// How a part of a temperature map departs from the truth, in kelvin.
struct Error {
  double mean = 0;
  double worst = 0;
};

Error errorOf(const Data& map, double celsius, sim::Area area = kWholeImage) {
  const std::uint16_t* samples = map.samples().data();
  Error error;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const double off = samples[y * sim::kImageWidth + x] / 16.0 - 273.15 - celsius;
      error.mean += off / (area.width * area.height);
      error.worst = std::max(error.worst, std::abs(off));
    }
  }
  return error;
}

class OnTheSimulator : public IspClientTest {
 protected:
  /// Starts as the SDK does: the sensor, the ISP on the camera's own tables, and one shutter calibration.
  void start(Gain gain) {
    setUpOn(sensor, gain);
    calibrateOnShutter();
  }

  /// Feeds the sensor's frames for as long as the calibrations want them.
  void finishCalibrations() {
    EXPECT_LT(feedCalibrations([&] { return sensor.capture(); }), kEndlessCalibration);
  }

  void calibrateOnShutter() {
    sensor.setShutterOpen(false);
    client.bCalibration(nullptr);
    finishCalibrations();
    sensor.setShutterOpen(true);
  }

  Data nextMap() { return feed(sensor.capture()).value().temperatures; }

  Data lookAt(sim::Scene scene, int frames = kSettlingFrames) {
    sensor.setScene(std::move(scene));
    for (int i = 1; i < frames; ++i) nextMap();
    return nextMap();
  }

  Data lookAt(float celsius, int frames = kSettlingFrames) { return lookAt(sim::Scene({celsius}), frames); }

  /// The worst pixel of flat targets from one end of the range to the other.
  double worstOver(const Range& range, std::initializer_list<double> shares = {0, 0.2, 1}) {
    double worst = 0;
    for (const double share : shares) {
      const float celsius = range.at(share);
      worst = std::max(worst, errorOf(lookAt(celsius), celsius).worst);
    }
    return worst;
  }

  sim::Sensor sensor;
};

class Accuracy : public OnTheSimulator, public testing::WithParamInterface<std::tuple<Range, int>> {
 protected:
  Accuracy() {
    sensor.setFocalPlaneCelsius(std::get<int>(GetParam()));
    start(range.gain);
  }

  const Range range = std::get<Range>(GetParam());
};

TEST_P(Accuracy, EveryPixelOfAFlatTargetReadsTrue) {
  for (const bool snr : {false, true}) {
    client.setSnrOpened(snr);
    const double worst = worstOver(range, {0, 0.05, 0.2, 0.5, 0.75, 1});
    EXPECT_LT(worst, range.tolerance) << "snr " << snr;
    RecordProperty(snr ? "worstKelvinWithSnr" : "worstKelvin", std::to_string(worst));
  }
}

TEST_P(Accuracy, TheSecondCorrectionKeepsANearBlackBodyTrue) {
  double worst = 0;
  for (const double share : {0.0, 0.2, 0.5, 1.0}) {
    const float celsius = range.at(share);
    const float onTheMap = lookAt(celsius).samples()[kCentre] / 16.0F - 273.15F;
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(onTheMap, &kelvin);
    EXPECT_NEAR(kelvin - 273.15, celsius, range.tolerance);
    worst = std::max(worst, std::abs(kelvin - 273.15 - celsius));
  }
  RecordProperty("worstKelvin", std::to_string(worst));
}

TEST_P(Accuracy, TargetsSideBySideReadTrue) {
  constexpr int kSide = 64;
  // The lens blurs an edge by a pixel, and a dead pixel beside that is filled in from it.
  constexpr int kMargin = 2;
  std::vector<sim::Target> targets;
  sim::Scene scene;
  for (int i = 0; i < 12; ++i) {
    const sim::Area tile = {i % 4 * kSide, i / 4 * kSide, kSide, kSide};
    const float celsius = range.at(i * 5 % 12 / 11.0);
    scene.fill(tile, {celsius});
    targets.push_back(
        {"", {tile.x + kMargin, tile.y + kMargin, kSide - 2 * kMargin, kSide - 2 * kMargin}, celsius});
  }
  client.setSnrOpened(true);
  // Long enough for the housing pattern's intensity to stray, if the scene misleads it.
  const Data map = lookAt(scene, 50);
  for (const sim::Target& target : targets) {
    EXPECT_LT(errorOf(map, target.celsius, target.area).worst, range.tolerance) << target.celsius;
  }
}

INSTANTIATE_TEST_SUITE_P(FocalPlanes, Accuracy,
                         testing::Combine(testing::Values(kHighGain, kLowGain), testing::Values(15, 30, 45)),
                         [](const auto& test) {
                           return testing::PrintToString(std::get<Range>(test.param)) + "At" +
                                  std::to_string(std::get<int>(test.param));
                         });

class Flaws : public OnTheSimulator, public testing::WithParamInterface<Range> {
 protected:
  Flaws() { start(range.gain); }

  /// The flaw must show beyond the tolerance, and be gone after the repair, also after the next set-up.
  void expectRepaired(const sim::Ageing& flaw, const std::function<void()>& repair) {
    sensor.age(flaw);
    calibrateOnShutter();
    const double before = worstOver(range);
    EXPECT_GT(before, 2 * range.tolerance);
    repair();
    const double after = worstOver(range);
    EXPECT_LT(after, range.tolerance);
    RecordProperty("worstKelvin", std::to_string(before) + " to " + std::to_string(after));
    setUpIsp();
    EXPECT_LT(worstOver(range), range.tolerance) << "from the saved files";
  }

  void calibrateOn(float celsius, const std::function<void()>& request) {
    lookAt(celsius);
    request();
    finishCalibrations();
  }

  void calibrateGains() {
    calibrateOn(range.at(0.1), [&] { client.kLowTempCalibrationWithComletion(nullptr); });
    calibrateOn(range.at(0.9), [&] { client.kHighTempCalibrationWithComletion(nullptr); });
    client.kTempCalibrationCalculateWithComletion(nullptr);
    finishCalibrations();
  }

  const Range range = GetParam();

  /// Flaws are scaled to the gain, so that they stand out of its tolerance alike.
  const double scale = range.tolerance / kHighGain.tolerance;
};

/// The standard deviation of the mean errors of `count` lines of the image.
double stripesIn(const Data& map, double celsius, int count, sim::Area (*line)(int)) {
  const double level = errorOf(map, celsius).mean;
  double squares = 0;
  for (int i = 0; i < count; ++i) squares += std::pow(errorOf(map, celsius, line(i)).mean - level, 2);
  return std::sqrt(squares / count);
}

TEST_P(Flaws, DeadPixelsStripesAndTheHousingPatternDoNotShow) {
  const Data map = lookAt(25, 25);
  const double level = errorOf(map, 25).mean;
  ASSERT_THAT(sensor.deadPixels(), testing::SizeIs(testing::Gt(20)));
  double dead = 0;
  for (const sim::Pixel& pixel : sensor.deadPixels()) {
    dead = std::max(dead, errorOf(map, 25 + level, {pixel.x, pixel.y, 1, 1}).worst);
  }
  EXPECT_LT(dead, range.tolerance / 3);

  // The sensor's lines flicker by 30 mK, or 60 mK in low gain, on top of fixed offsets of 0.6 K and more.
  const double flicker = range.gain == Gain::high ? 0.03 : 0.06;
  const double rows = stripesIn(map, 25, kHeight, [](int y) { return sim::Area{0, y, kWidth, 1}; });
  const double columns = stripesIn(map, 25, kWidth, [](int x) { return sim::Area{x, 0, 1, kHeight}; });
  EXPECT_LT(std::max(rows, columns), flicker);

  // Uncorrected, the corners read 1.2 K warmer than the middle.
  const double middle = errorOf(map, 25, {120, 88, 16, 16}).mean;
  double housing = 0;
  for (const sim::Area corner :
       {sim::Area{0, 0, 16, 16}, {240, 0, 16, 16}, {0, 176, 16, 16}, {240, 176, 16, 16}}) {
    housing = std::max(housing, std::abs(errorOf(map, 25, corner).mean - middle));
  }
  EXPECT_LT(housing, 0.15);
  RecordProperty("deadPixelKelvin", std::to_string(dead));
  RecordProperty("stripeKelvin", std::to_string(std::max(rows, columns)));
  RecordProperty("housingKelvin", std::to_string(housing));
}

TEST_P(Flaws, TheRoomReadsTrueWhileAHandMovesThroughIt) {
  sensor.setScene(sim::room(), sim::wavingHand());
  double worst = 0;
  for (int frame = 0; frame < 75; ++frame) {
    const Data map = nextMap();
    for (const sim::Target& target : sim::roomTargets()) {
      worst = std::max(worst, errorOf(map, target.celsius, target.area).worst);
    }
  }
  EXPECT_LT(worst, range.tolerance);
}

TEST_P(Flaws, TheShutterCalibrationRepairsOffsetsAndStripes) {
  sensor.age({.offsetSpread = 40, .stripeSpread = 20});
  EXPECT_GT(worstOver(range), 2 * range.tolerance);
  calibrateOnShutter();
  EXPECT_LT(worstOver(range), range.tolerance);
}

TEST_P(Flaws, TheGainCalibrationRepairsScatteredResponses) {
  expectRepaired({.gainSpread = 0.01}, [&] { calibrateGains(); });
}

TEST_P(Flaws, NewDeadPixelsAreFoundFromTheGains) {
  expectRepaired({.deadPixels = {{0, 0}, {255, 191}, {0, 90}, {100, 50}, {101, 50}, {100, 51}}}, [&] {
    calibrateGains();
    Data bitmap;
    client.dpAutoCalibration([&](const Data& table) { bitmap = table; });
    finishCalibrations();
    std::size_t marked = 0;
    for (const std::uint8_t byte : bitmap.bytes()) marked += 8 - std::popcount(byte);
    EXPECT_EQ(marked, sensor.deadPixels().size());
  });
}

TEST_P(Flaws, ANewDeadPixelCanBeMarkedByHand) {
  expectRepaired({.deadPixels = {{200, 30}}}, [&] {
    client.dpManualAutoCalibrationWithRow(30, 200, nullptr);
    finishCalibrations();
  });
}

TEST_P(Flaws, TheHousingCalibrationRepairsANewPattern) {
  expectRepaired({.housingKelvin = 1.5 * scale},
                 [&] { calibrateOn(25, [&] { client.rmvcCalibration(nullptr); }); });
}

TEST_P(Flaws, OnePointRepairsABias) {
  expectRepaired({.biasKelvin = 2 * scale}, [&] {
    calibrateOn(40, [&] { client.secondCalibrationWithNewKTBTRecalSinglePoint(40, nullptr); });
  });
}

TEST_P(Flaws, TwoPointsRepairAChangedResponseAtEveryFocalPlaneTemperature) {
  expectRepaired({.gain = 0.95, .biasKelvin = 1}, [&] {
    const float low = range.at(0.1);
    const float high = range.at(0.8);
    calibrateOn(low, [&] { client.secondCalibrationWithNewKTBTRecalDoubleLowPoint(low, nullptr); });
    calibrateOn(high, [&] { client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(high, nullptr); });
  });
  for (const int focalPlane : {15, 45}) {
    sensor.setFocalPlaneCelsius(focalPlane);
    calibrateOnShutter();
    EXPECT_LT(worstOver(range), range.tolerance) << focalPlane;
  }
}

TEST_P(Flaws, OffsetCodesBringClippedPixelsBackIntoRange) {
  static sim::Sensor* connected;
  connected = &sensor;
  const auto write = [](std::uint16_t address, const std::uint8_t* data, std::uint32_t length) {
    connected->writeRegisters(address, {data, length});
    return 0;
  };
  isp::ir_sensor_i2c_access_init(&isp::dev_handle, write,
                                 [](std::uint16_t, std::uint8_t*, std::uint32_t) { return -1; });
  isp::ir_sensor_ooc_info_init(8000);

  expectRepaired({.offsetSpread = 1000}, [&] {
    // The codes put this target in the middle of the read-out's span.
    calibrateOn(range.at(0.65), [&] { client.oocCalibration(); });
    client.write_ooc_data();
    calibrateOnShutter();
  });
}

INSTANTIATE_TEST_SUITE_P(Gains, Flaws, testing::Values(kHighGain, kLowGain),
                         testing::PrintToStringParamName());

class Damage : public OnTheSimulator {
 protected:
  Damage() { start(Gain::high); }

  /// The shipped configuration with `value` in place of every key's number.
  static std::string withNumbersAs(const std::string& value) {
    return std::regex_replace(shippedJson(), std::regex(R"(: -?[0-9.]+)"), ":" + value);
  }

  /// Sets up on a damaged file, which has no content when it is missing, and puts the sound one back. A
  /// calibration table that is there but damaged is refused, and nothing is answered.
  void survive(const Path& file, const std::optional<std::string>& content, bool refused = false) {
    const std::optional<Data> sound = files::read(file);
    content ? writeFile(file, *content) : void(files::remove(file));
    EXPECT_EQ(TQISPClient::initialWithConfiger(configer), !refused) << file;
    EXPECT_EQ(feed(sensor.capture(), 2).has_value(), !refused) << file;
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(30, &kelvin);
    EXPECT_TRUE(std::isfinite(kelvin)) << file;
    sound ? writeFile(file, sound->bytes()) : void(files::remove(file));
  }
};

TEST_F(Damage, AnyOneTableMayBeMissingShortOrRandomAndLeavesNoTrace) {
  const Path folder = configer.kt_path.parent_path();
  for (Path* inBundle : {&configer.gamma_path, &configer.second_cor_version2_tau_path}) {
    std::filesystem::copy_file(*inBundle, folder / inBundle->filename());
    *inBundle = folder / inBundle->filename();
  }
  std::mt19937 random(1);
  std::string noise(2 * kPixels + 1, 0);
  const Path calibrationTables[] = {configer.kt_path,       configer.bt_path,      configer.nuc_t_path,
                                    configer.k_path,        configer.cover_d_path, configer.dp_table_path,
                                    configer.tempparam_path};
  for (const Path& file : calibrationTables) {
    for (char& byte : noise) byte = static_cast<char>(random());
    survive(file, std::nullopt);
    survive(file, noise.substr(0, 5), true);
    survive(file, noise, true);
  }
  // The user's tables are set aside, and the others have no checks of their own.
  for (const Path& file : {configer.gamma_path, configer.second_cor_version2_tau_path, *client.kDataBinPath(),
                           *client.bDataBinPath(), *client.ktDataBinPath(), *client.btDataBinPath()}) {
    for (char& byte : noise) byte = static_cast<char>(random());
    survive(file, std::nullopt);
    survive(file, noise.substr(0, 5));
    survive(file, noise);
  }
  setUpIsp();
  EXPECT_LT(worstOver(kHighGain), kHighGain.tolerance);
}

TEST_F(Damage, TheConfigurationMayHaveAnyShape) {
  const std::string shipped = shippedJson();
  survive(configer.json_path, std::nullopt);
  for (const std::string& text :
       {std::string(), std::string("null"), std::string("[1]"), std::string("{}"), std::string(8000, '['),
        shipped.substr(0, shipped.size() / 2), shipped + std::string(8192, ' '), withNumbersAs("0"),
        withNumbersAs("\"x\""), withNumbersAs("{}")}) {
    survive(configer.json_path, text);
    calibrateOnShutter();
  }
  setUpIsp();
  calibrateOnShutter();
  EXPECT_LT(worstOver(kHighGain), kHighGain.tolerance);
}

TEST_F(Damage, TheWidestFiltersStillGetThroughAWholeImage) {
  client.setSnrOpened(true);
  for (const char* number : {"255", "65535"}) {
    survive(configer.json_path, withNumbersAs(number));
    client.dpAutoCalibration(nullptr);
    client.rmvcCalibration(nullptr);
    finishCalibrations();
  }
}

}  // namespace
}  // namespace talov7::test
