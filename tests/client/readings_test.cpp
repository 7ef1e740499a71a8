#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>

#include "client/fixture.hpp"
#include "client/temperature_sample.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/log/registry.hpp"

namespace talov7::test {
namespace {

/// A gain, and the temperatures of the map that it reads.
struct Span {
  bool gainHigh;
  float coldest;
  float hottest;
};

std::ostream& operator<<(std::ostream& out, const Span& span) {
  return out << (span.gainHigh ? "high gain" : "low gain");
}

class Readings : public ClientTest, public testing::WithParamInterface<Span> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start());
    ASSERT_TRUE(outcomeOf([&](auto done) { client.cameraSetGainMode(span.gainHigh, done); }));
    nextFrame();
    ASSERT_EQ(TQISPClient::ispClient().ispConfiger().gainHigh, span.gainHigh);
  }

  const Span span = GetParam();
};

/// The answer for a corrected value below the range.
constexpr auto kFloorKelvin = static_cast<float>(-100 + 273.15);

/// How the point readings of uniform maps go, from the coldest map of the span to the hottest, 1/16 K apart.
struct Walk {
  int falls = 0;
  float deepest = 0;  ///< The deepest fall, in kelvin.
  int floored = 0;
  int corrected = 0;
  int samples = 0;
};

Walk walkOver(const Span& span) {
  Walk walk;
  const auto first = static_cast<std::uint16_t>(std::ceil((span.coldest + 273.15) * 16));
  float previous = -INFINITY;
  for (std::uint16_t sample = first; celsiusOfSample(sample) <= span.hottest; ++sample, ++walk.samples) {
    const float celsius = celsiusOfSample(sample);
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(celsius, &kelvin);
    if (kelvin != static_cast<float>(celsius + 273.15)) ++walk.corrected;
    if (kelvin == kFloorKelvin) ++walk.floored;
    if (kelvin < previous) {
      ++walk.falls;
      walk.deepest = std::max(walk.deepest, previous - kelvin);
    }
    previous = kelvin;
  }
  return walk;
}

// Below the range the correction answers its floor, which keeps the order too.
TEST_P(Readings, AWarmerMapNeverReadsColderAtAnySetting) {
  for (const float emissivity : {0.3F, 0.5F, 0.7F, 1.0F}) {
    for (const float air : {25.0F, 35.0F}) {
      for (const float metres : {0.25F, 20.0F}) {
        client.setV_emissivity(emissivity);
        client.setV_environmental_temperature(air);
        client.setV_target_distance(metres);
        const Walk walk = walkOver(span);
        const std::string setting = testing::PrintToString(emissivity) + ", " + testing::PrintToString(air) +
                                    " °C air, " + testing::PrintToString(metres) + " m";
        EXPECT_EQ(walk.falls, 0) << setting << ": by up to " << walk.deepest << " K";
        // A correction that fails passes each value through, which never falls either. One that runs takes
        // most values at least one entry of the table away, on their way back through the sensor's signal.
        EXPECT_GT(walk.corrected, walk.samples / 4) << setting;
        // Below 1 the coldest maps lie below the range.
        if (emissivity < 1) {
          EXPECT_GT(walk.floored, 0) << setting << ": the floor is never met";
        }
      }
    }
  }
}

class HotReadings : public Readings {};

// A low emissivity in warm air far away takes a hot map's readings past the hottest target of the tables,
// about 1000 °C, where the humidity's share must run on as it came.
TEST_P(HotReadings, AWarmerMapNeverReadsColderPastTheHottestTabulatedTarget) {
  float hottest = -INFINITY;
  for (const float emissivity : {0.05F, 0.1F, 0.15F, 0.2F}) {
    for (const float air : {30.0F, 40.0F, 50.0F}) {
      for (const float metres : {3.0F, 20.0F, 49.0F}) {
        client.setV_emissivity(emissivity);
        client.setV_environmental_temperature(air);
        client.setV_target_distance(metres);
        const Walk walk = walkOver(span);
        EXPECT_EQ(walk.falls, 0) << emissivity << ", " << air << " °C air, " << metres << " m: by up to "
                                 << walk.deepest << " K";
        EXPECT_GT(walk.corrected, walk.samples / 4);
        float kelvin = NAN;
        TQISPClient::secondCorrectionWithRealTempC(span.hottest, &kelvin);
        hottest = std::max(hottest, kelvin);
      }
    }
  }
  EXPECT_GT(hottest, 1400 + 273.15F) << "no reading went past the hottest target";
}

// At 0.1, 50 °C air and 3 m, a map of 447.19 °C read 1123.70 °C and one of 447.25 °C read 1000.08 °C.
INSTANTIATE_TEST_SUITE_P(Client, HotReadings, testing::Values(Span{false, 330, 600}),
                         [](const auto&) { return "LowGain"; });

bool inOrder(const TQTempMeasureResponse& reading) {
  return *reading.minTemp <= *reading.averageTemp && *reading.averageTemp <= *reading.maxTemp;
}

std::string described(const TQTempMeasureResponse& reading) {
  std::ostringstream out;
  out << *reading.org_minTemp << " to " << *reading.org_maxTemp << " °C reads min " << *reading.minTemp
      << ", avg " << *reading.averageTemp << ", max " << *reading.maxTemp;
  return out.str();
}

TEST_P(Readings, RectanglesAndLinesKeepTheirOrderAtAnyEmissivity) {
  // A query reads each pixel with its neighbours. So the map is cut into bands of three equal rows that
  // rise by 1/16 K from column to column, and from one band to the next; a rectangle or a line is four pixels
  // of a band's middle row, and they slide along it, so that together they cover the span, the floor of the
  // range included.
  constexpr int kWidth = 256, kHeight = 192, kSide = 4, kInABand = kWidth - kSide - 2;
  const auto coldest = static_cast<int>((span.coldest + 273.15F) * 16);
  const auto pieces = static_cast<int>((span.hottest - span.coldest) * 16);
  ASSERT_LE(pieces, kInABand * (kHeight / 3));
  std::vector<std::uint16_t> map(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      map[y * kWidth + x] = static_cast<std::uint16_t>(coldest + y / 3 * kInABand + x);
    }
  }
  const auto cornerOf = [](int r) { return Point{double(1 + r % kInABand), double(r / kInABand * 3 + 1)}; };

  // Warm air far away, so that even at 0.95 the coldest maps lie below the range.
  client.setV_environmental_temperature(35);
  client.setV_target_distance(20);
  for (const float emissivity : {0.3F, 0.5F, 0.95F, 1.0F}) {
    client.setV_emissivity(emissivity);
    int disagreements = 0;
    int floored = 0;
    for (int r = 0; r < pieces; ++r) {
      const Point corner = cornerOf(r);
      const TQTempMeasureResponse readings[] = {
          client
              .getRectTempWithImageStartPoint(corner, {corner.x + kSide, corner.y + 1}, kWidth, kHeight, map)
              .value(),
          client
              .getLineTempWithImageStartPoint(corner, {corner.x + kSide - 1, corner.y}, kWidth, kHeight, map)
              .value(),
      };
      for (const TQTempMeasureResponse& reading : readings) {
        ASSERT_NEAR(*reading.org_maxTemp - *reading.org_minTemp, 3.0 / 16, 1e-3);
        if (*reading.minTemp < -99.99F) ++floored;
        if (inOrder(reading)) continue;
        if (++disagreements == 1) ADD_FAILURE() << "emissivity " << emissivity << ": " << described(reading);
      }
    }
    EXPECT_EQ(disagreements, 0) << "emissivity " << emissivity;
    if (emissivity < 1) {
      EXPECT_GT(floored, 0) << "emissivity " << emissivity << ": the floor is never met";
    }
  }
}

// Half of each rectangle and line lies at one map temperature and half at another, across the floor.
TEST_P(Readings, HalvesAcrossTheFloorKeepTheirOrder) {
  const struct {
    float emissivity;
    float air;
    float metres;
    float colder;
    float warmer;
  } cases[] = {
      {0.3F, 25, 0.25F, 0, 15},  {0.3F, 25, 0.25F, 2, 4},    {0.5F, 25, 0.25F, -20, 0},
      {0.95F, 35, 20, -80, -65}, {0.3F, -5, 0.25F, -30, -5},
  };
  constexpr int kWidth = 256, kHeight = 192;
  for (const auto& c : cases) {
    client.setV_emissivity(c.emissivity);
    client.setV_environmental_temperature(c.air);
    client.setV_target_distance(c.metres);
    std::vector<std::uint16_t> map(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        map[y * kWidth + x] =
            static_cast<std::uint16_t>(((x < kWidth / 2 ? c.colder : c.warmer) + 273.15F) * 16);
      }
    }
    const Point from = {kWidth / 2 - 20, 90}, to = {kWidth / 2 + 20, 100};
    const TQTempMeasureResponse readings[] = {
        client.getRectTempWithImageStartPoint(from, to, kWidth, kHeight, map).value(),
        client.getLineTempWithImageStartPoint(from, to, kWidth, kHeight, map).value(),
    };
    for (const TQTempMeasureResponse& reading : readings) {
      EXPECT_TRUE(inOrder(reading)) << "emissivity " << c.emissivity << ", " << c.air << " °C air, "
                                    << c.metres << " m: " << described(reading);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Client, Readings, testing::Values(Span{true, -100, 150}, Span{false, -100, 550}),
                         [](const auto& test) { return test.param.gainHigh ? "HighGain" : "LowGain"; });

class ParameterNotes : public ClientTest {
 protected:
  ParameterNotes() { WKLog::addLogger(warnings, KWLogLevel::warning); }
  ~ParameterNotes() override { WKLog::removeLogger(warnings); }

  /// Counts the lines logged at warning level.
  struct Warnings : KWLogger {
    void logMessage(const KWLogMessage& /*message*/) override { ++lines; }
    std::string loggerName() const override { return "warnings"; }
    std::atomic<int> lines = 0;
  };
  const std::shared_ptr<Warnings> warnings = std::make_shared<Warnings>();
};

// A value outside the range that the correction is made for is kept, and told once with what the readings
// do; the reading of 60 °C shows that they do it.
TEST_F(ParameterNotes, AValueOutOfRangeIsKeptAndToldOnceWithWhatTheReadingsDo) {
  ASSERT_TRUE(start());
  nextFrame();  // The ISP is set up.
  ConsoleCapture console;
  enum Parameter { emissivity, surroundings, distance };
  const struct {
    Parameter parameter;
    float value;
    const char* told;  ///< Nothing within the range.
    bool uncorrected;
  } cases[] = {
      {emissivity, 1.5F, "emissivity 1.5 lies outside its range", true},
      {emissivity, -0.2F, "emissivity -0.2 lies outside", true},
      {emissivity, 0, "emissivity 0 lies outside", true},
      {emissivity, NAN, "emissivity nan lies outside", true},
      {emissivity, 0.95F, nullptr, false},
      {emissivity, 1, nullptr, false},
      {surroundings, 5000, "environmental temperature 5000 °C lies outside -43.15 to 599.85 °C", false},
      {surroundings, NAN, "is not a number: the readings come back uncorrected", true},
      {surroundings, -40, nullptr, false},
      {distance, -5, "target distance -5 m lies below 0 m", false},
      {distance, 2000, "beyond the correction's farthest distance, 1000 m", false},
      {distance, NAN, "target distance nan m is not a number: the readings are corrected as at", false},
      {distance, 0, nullptr, false},
      {distance, 1000, nullptr, false},
  };
  for (const auto& c : cases) {
    const std::string step = testing::PrintToString(c.parameter) + " " + testing::PrintToString(c.value);
    client.setV_emissivity(0.9F);
    client.setV_environmental_temperature(25);
    client.setV_target_distance(1);
    WKLog::allLoggersWithLevel();
    warnings->lines = 0;
    console.take();
    switch (c.parameter) {
      case emissivity:
        client.setV_emissivity(c.value);
        EXPECT_THAT(client.v_emissivity(), testing::NanSensitiveFloatEq(c.value)) << step;
        break;
      case surroundings:
        client.setV_environmental_temperature(c.value);
        EXPECT_THAT(client.v_environmental_temperature(), testing::NanSensitiveFloatEq(c.value)) << step;
        break;
      case distance:
        client.setV_target_distance(c.value);
        EXPECT_THAT(client.v_target_distance(), testing::NanSensitiveFloatEq(c.value)) << step;
        break;
    }
    WKLog::allLoggersWithLevel();
    std::istringstream printed(console.take());
    std::vector<std::string> notes;
    for (std::string line; std::getline(printed, line);) {
      for (const char* name : {"emissivity ", "environmental temperature ", "target distance "}) {
        if (line.starts_with(name)) notes.push_back(line);
      }
    }
    EXPECT_EQ(warnings->lines, c.told ? 1 : 0) << step;
    ASSERT_EQ(notes.size(), c.told ? 1U : 0U) << step;
    if (c.told) {
      EXPECT_THAT(notes[0], testing::HasSubstr(c.told)) << step;
      EXPECT_THAT(notes[0], testing::HasSubstr(c.uncorrected ? "uncorrected" : "the readings are corrected"))
          << step;
    }
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(60, &kelvin);
    EXPECT_EQ(kelvin == static_cast<float>(60 + 273.15), c.uncorrected) << step << ": " << kelvin;
  }
}

}  // namespace
}  // namespace talov7::test
