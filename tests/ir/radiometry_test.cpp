/*
 * Compares the conversions between measured and object temperature, the vapour pressure and the
 * transmittance over distance with values worked out separately in double precision. The forward
 * model seen has two uses: it supplies the reading that temp_correct must undo, and it turns the
 * result of the two-pass distance correction back into the reading it came from. Transmittances
 * are integers in which 16384 stands for 1.
 */
#include <cmath>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;

/// What a camera measures by the fourth-power law, in °C.
double seen(double object, double ambient, double share) {
  return std::pow(share * std::pow(object + 273.15, 4) + (1 - share) * std::pow(ambient + 273.15, 4), 0.25) -
         273.15;
}

TEST(Radiometry, FollowsTheFourthPowerLawBothWays) {
  for (const float object : {-20.0F, 36.6F, 150.0F, 1200.0F}) {
    for (const auto& [ems, tau] : {std::pair{1.0F, 16384}, {0.95F, 15000}, {0.3F, 9000}}) {
      // The share is emissivity times transmittance, for example 0.95 x 15000 / 16384, or about
      // 0.87.
      const double measured = seen(object, 22, ems * tau / 16384.0);
      float result = 0;
      EXPECT_EQ(temp_correct(tau, &result, ems, 22, measured), 0);
      EXPECT_NEAR(result, object, 0.01);
      EXPECT_EQ(reverse_temp_correct(tau, &result, ems, 22, object), 0);
      EXPECT_NEAR(result, measured, 0.01);
    }
  }
  float result = 0;
  // Nine tenths of the radiation of surroundings at 100 °C exceed that of a 0 °C reading, which
  // leaves the object a negative part. The call still succeeds and answers absolute zero.
  EXPECT_EQ(temp_correct(16384, &result, 0.1F, 100, 0), 0);
  EXPECT_EQ(result, -273.15F);
}

TEST(Humidity, VapourPressureFollowsTheMagnusFormula) {
  // Saturation by the formula: 1227.2 Pa at 10 °C, 2336.9 Pa at 20 °C, 4245.6 Pa at 30 °C.
  const float cases[][3] = {
      {1, 10, 1227.2F}, {1, 20, 2336.9F}, {0.5F, 30, 2122.8F}, {0, 20, 800}, {1, 30, 3000}};
  // Half of 4245.6 is the 2122.8 of the third case. The last two show the limits: dry air gives
  // 800 and saturated air at 30 °C gives 3000.
  for (const auto& [humidity, ambient, expected] : cases) {
    float pressure = 0;
    EXPECT_EQ(calculate_vapor_pressure(&pressure, humidity, ambient), 0);
    EXPECT_NEAR(pressure, expected, 0.1);
  }
}

TEST(Humidity, DampAirLowersTheTransmittanceBeyondAMetre) {
  const float coefficients[][2] = {
      {273, 0}, {410.15F / 1.5F, 0.000625F}, {410.15F, -0.04F}, {820.3F, -0.085F}, {1274, 0}};
  for (const auto& [kelvin, expected] : coefficients) {
    // Starting from 1 shows that the zeros at 273 K and 1274 K are really written.
    float coef = 1;
    EXPECT_EQ(calculate_coef(&coef, kelvin), 0);
    EXPECT_NEAR(coef, expected, 1e-6) << kelvin;
  }
  // Twice the pressure over four doublings of the distance: 2^(4 x -0.05) = 0.87055.
  const int taus[][3] = {{2850, 16, 8705}, {2850, 0, 10000}, {1425, 16, 10000}};
  for (const auto& [pressure, distance, expected] : taus) {
    std::uint16_t tau = 0;
    EXPECT_EQ(recalc_tau(10000, pressure, &tau, distance, -0.05F), 0);
    EXPECT_EQ(tau, expected);
  }
}

TEST(DistanceCorrection, TheSecondPassUsesTheObjectsOwnTransmittance) {
  // 0.75 up to 398.15 K and 0.625 from 423.15 K on. The camera reads 120 °C of a target of emissivity 0.9,
  // which the first pass puts between those two rows.
  Words table(kTauTableSize, 10240);
  std::fill_n(table.begin(), 7 * 64, 12288);
  // Inverts the fourth-power law with the share 0.9 x 0.75 = 0.675, which gives about 422.4 K.
  // Interpolating 24.26 of the 25 K between the rows then gives a transmittance of about 10300.
  const double estimate = std::pow((std::pow(393.15, 4) - 0.325 * std::pow(293.15, 4)) / 0.675, 0.25);
  const double tau = std::round(12288 - 2048 * (estimate - 398.15) / 25);
  const double coef = (std::pow(estimate / 410.15, 4) - 1) * -0.003 - 0.04;

  for (const auto& [distance, doublings] : {std::pair{0.5F, 0}, {8.0F, 3}}) {
    const double humidTau = std::floor(tau * std::pow(2336 / 1425.0, doublings * coef));
    // A NaN that reached the arithmetic would spoil the result, so the comparison below also shows
    // that tu takes no part.
    const env_correct_param scene{.dist = distance, .ems = 0.9F, .hum = 1, .ta = 20, .tu = kNan};
    float object = 0;
    ASSERT_EQ(enhance_distance_temp_correct(&scene, table.data(), 0, 120, &object), 0);
    EXPECT_NEAR(seen(object, 20, 0.9 * humidTau / 16384), 120, 0.001);
  }
}

TEST(DistanceCorrection, ImpossibleScenesLeaveTheResult) {
  const Words clear(kTauTableSize, 16384), opaque(kTauTableSize);
  float result = 7;
  const auto refusal = [&](env_correct_param scene, const std::uint16_t* table, const std::string& message) {
    // The scene is copied into the closure, which runs after this function has returned; result is
    // shared by reference.
    return Refusal{[=, &result] { return enhance_distance_temp_correct(&scene, table, 0, 30, &result); },
                   "enhance_distance_temp_correct] " + message};
  };
  expectRefusals({
      refusal({1, 1, 0}, nullptr, "env_correct_param or correct_table or new_temp is invalid"),
      refusal({1, kNan, 0}, clear.data(), "ems is out of range"),
      refusal({1, 1, 1.01F}, clear.data(), "hum is out of range"),
      refusal({1, 0.0009F, 0}, clear.data(), "temp_correct failed"),
      refusal({1, 1, 0}, opaque.data(), "temp_correct failed"),
      refusal({kNan, 1, 0}, clear.data(), "second temp correct failed"),
      {[&] { return reverse_temp_correct(0, &result, 1, 0, 0); }, "reverse_temp_correct] data is invalid"},
      {[&] { return calculate_vapor_pressure(&result, -0.1F, 0); }, "calculate_vapor_pressure] x is invalid"},
  });
  EXPECT_EQ(result, 7);

  ConsoleCapture console;
  temp_correct(0, &result, 0.5F, 0, 0);
  EXPECT_THAT(console.take(),
              testing::MatchesRegex(".*] ems=0.500000\n\n.*] tau=0\n\n.*] data is invalid\n"));
}

}  // namespace
}  // namespace talov7::test
