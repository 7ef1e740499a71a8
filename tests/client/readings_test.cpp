#include <cmath>

#include "client/fixture.hpp"
#include "talov7/isp/isp_client.hpp"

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

/// The coldest map temperature that the fourth-power law in clear air corrects to above -100 °C, with a
/// kelvin to spare for the air; colder ones read as they stand in the map.
float coldestCorrectable(float emissivity, float ambientCelsius) {
  const double ambient = ambientCelsius + 273.15, floor = -100 + 273.15;
  const double measured =
      std::pow((1 - emissivity) * std::pow(ambient, 4) + emissivity * std::pow(floor, 4), 0.25);
  return static_cast<float>(measured - 273.15 + 1);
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

TEST_P(Readings, AWarmerMapNeverReadsColderAtNeutralSettings) {
  ASSERT_EQ(client.v_emissivity(), 1);
  ASSERT_EQ(client.v_environmental_temperature(), 25);
  ASSERT_EQ(client.v_target_distance(), 0.25F);
  float previous = -INFINITY;
  int falls = 0;
  float deepest = 0;
  int corrected = 0;
  int step = 0;
  for (;; ++step) {
    // Multiples of 1/64 K are exact in a float.
    const float celsius = span.coldest + static_cast<float>(step) / 64;
    if (celsius > span.hottest) break;
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(celsius, &kelvin);
    if (kelvin != static_cast<float>(celsius + 273.15)) ++corrected;
    if (kelvin < previous) {
      ++falls;
      deepest = std::max(deepest, previous - kelvin);
    }
    previous = kelvin;
  }
  EXPECT_EQ(falls, 0) << "by up to " << deepest << " K";
  // A correction that fails passes each value through, which never falls either. One that runs takes each
  // value one entry of the table away, on its way back through the sensor's signal.
  EXPECT_GT(corrected, step / 2);
}

TEST_P(Readings, ARectanglesAverageLiesBetweenItsExtremesAtAnyEmissivity) {
  // A query reads each pixel with its neighbours. So the map is cut into bands of three equal rows that
  // rise by 1/16 K from column to column, and from one band to the next; a rectangle is four pixels of a
  // band's middle row, and the rectangles slide along it, so that together they cover the span.
  constexpr int kWidth = 256, kHeight = 192, kSide = 4, kInABand = kWidth - kSide - 2;
  const auto coldest = static_cast<int>((span.coldest + 273.15F) * 16);
  const auto rectangles = static_cast<int>((span.hottest - span.coldest) * 16);
  ASSERT_LE(rectangles, kInABand * (kHeight / 3));
  std::vector<std::uint16_t> map(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      map[y * kWidth + x] = static_cast<std::uint16_t>(coldest + y / 3 * kInABand + x);
    }
  }
  const auto cornerOf = [](int r) { return Point{double(1 + r % kInABand), double(r / kInABand * 3 + 1)}; };

  for (const float emissivity : {0.3F, 0.5F, 0.95F, 1.0F}) {
    client.setV_emissivity(emissivity);
    const float correctable = coldestCorrectable(emissivity, client.v_environmental_temperature());
    int disagreements = 0;
    for (int r = 0; r < rectangles; ++r) {
      const Point corner = cornerOf(r);
      const TQTempMeasureResponse reading =
          client
              .getRectTempWithImageStartPoint(corner, {corner.x + kSide, corner.y + 1}, kWidth, kHeight, map)
              .value();
      ASSERT_NEAR(*reading.org_maxTemp - *reading.org_minTemp, 3.0 / 16, 1e-3);
      if (*reading.org_minTemp < correctable) continue;
      if (*reading.minTemp <= *reading.averageTemp && *reading.averageTemp <= *reading.maxTemp) continue;
      if (++disagreements == 1) {
        ADD_FAILURE() << "emissivity " << emissivity << ", " << *reading.org_averageTemp << " °C: average "
                      << *reading.averageTemp << " outside " << *reading.minTemp << " to "
                      << *reading.maxTemp;
      }
    }
    EXPECT_EQ(disagreements, 0) << "emissivity " << emissivity;
  }
}

INSTANTIATE_TEST_SUITE_P(Client, Readings, testing::Values(Span{true, -20, 150}, Span{false, -20, 550}),
                         [](const auto& test) { return test.param.gainHigh ? "HighGain" : "LowGain"; });

}  // namespace
}  // namespace talov7::test
