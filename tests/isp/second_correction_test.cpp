/*
 * Tests the correction of a single temperature reading for emissivity, distance, air temperature
 * and humidity. A transmittance from a table and the emissivity give the target's share of the
 * radiation, and the surroundings supply the rest. Most tests use the global handle through set()
 * and corrected(), and compare with targetBehind(), which works out the same balance
 * independently. The last one sets up a block of the older version by hand, which works on NUC
 * values and looks its transmittance up by distance, air temperature and humidity.
 */
#include "talov7/isp/modules/second_correction.hpp"

#include <cmath>

#include "isp/fixture.hpp"
#include "talov7/ir/temp_correct.hpp"
#include "talov7/isp/core/diagnostics.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::HasSubstr;

// Put into the result beforehand; finding it again shows that nothing was written, since the
// return value stays 0 in those cases.
constexpr float kUnwritten = -999;

// With NUC-T entry i at 4000 + i, a reading of 375 K has the NUC value 4000 and comes back one entry lower.
constexpr float kReading = 101.875F;
// Entry 1999 holds 5999, and 5999 / 16 is 374.9375.
constexpr double kReadingKelvin = 374.9375;

/// The target in °C whose radiation, by its share and with 20 °C for the rest, reads as `kelvin`.
double targetBehind(double kelvin, double share) {
  // Solves kelvin⁴ = share × target⁴ + (1 - share) × 293.15⁴ for the target. With a share of 1 the
  // reading comes back unchanged.
  return std::pow((std::pow(kelvin, 4) - (1 - share) * std::pow(293.15, 4)) / share, 0.25) - 273.15;
}

/// A correct table that loses 10 with each row and 100 with each column.
Samples slopedTable(Samples header, int rows, int columns) {
  Samples table = std::move(header);
  // A header takes up 128 samples whatever its filled part, and the grid follows it; without a
  // header the grid starts at once.
  if (!table.empty()) table.resize(128);
  for (int i = 0; i < rows * columns; ++i) table.push_back(16384 - 10 * (i / columns) - 100 * (i % columns));
  return table;
}

class SecondCorrection : public IspTest {
 protected:
  SecondCorrection() {
    setUpRecords(4, 4, R"({"second_correction": {"second_correction_v2":
                           {"dist": 0.5, "ta": 20, "tu": 22, "ems": 1, "hum": 0.25}}})");
    // 16384 stands for a transmittance of 1. The 3840 samples suffice for either grid: even with
    // the header, 42 × 88 needs 3824.
    setUp(Samples(3840, 16384));
    params.nuc_table = nucTable.data();
  }

  void setUp(const Samples& correctTable) {
    writeFile(context.configer.second_cor_version2_tau_path, correctTable);
    ASSERT_EQ(init_second_correction_handle(), 0);
  }

  static float corrected(float celsius, isp_module_handle_t& handle = second_correction_handle) {
    float result = kUnwritten;
    EXPECT_EQ(second_correction_process(&handle, 0, celsius, &result), 0);
    return result;
  }

  static void set(std::uint32_t id, float value, isp_module_handle_t& handle = second_correction_handle) {
    setParam(second_correction_set_param, handle, id, value);
  }

  const Samples nucTable = ramp(8192, 4000);
  second_correction_priv_handle_t& params = second_correction_priv_handle;
};

TEST_F(SecondCorrection, SetUpReadsItsSectionAndNeedsBothFiles) {
  // In the order of the ids: distance, ta, tu, emissivity, humidity.
  const float configured[] = {0.5F, 20, 22, 1, 0.25F};
  for (std::uint32_t id = 0; id < 5; ++id) {
    EXPECT_EQ(getParam<float>(second_correction_get_param, second_correction_handle, id), configured[id]);
  }

  setUp(Samples(10, 16384));
  EXPECT_EQ(corrected(kReading), kUnwritten) << "the earlier table does not fill a short one up";

  std::filesystem::remove(context.configer.second_cor_version2_tau_path);
  ConsoleCapture console;
  EXPECT_EQ(init_second_correction_handle(), -1);
  EXPECT_THAT(console.take(), HasSubstr("tu: 22.000000\nfail to open tau.bin file!\n"));
  float result = 0;
  // Called directly, because corrected() expects a return value of 0 and a failed set-up leaves
  // -1.
  EXPECT_EQ(second_correction_process(&second_correction_handle, 0, kReading, &result), -1);
}

TEST_F(SecondCorrection, EmissivityFollowsTheFourthPowerLawOnTheSensorsOwnSignal) {
  EXPECT_NEAR(corrected(kReading), kReadingKelvin - 273.15, 0.001);
  set(3, 0.6F);
  EXPECT_NEAR(corrected(kReading), targetBehind(kReadingKelvin, 0.6), 0.001);

  // A map that was corrected for an emissivity of 0.5 shows 2 × 2800 − 1600; entry 1399 is 337.4375 K.
  params.env_param.ems = 8192;
  EXPECT_NEAR(corrected(kReading), targetBehind(337.4375, 0.6), 0.001);

  // Absurd values end at the top of the table, 761.9375 K.
  params.env_param = {.ems = 16384, .tau = 16384, .ta = INT32_MAX, .tu = INT32_MIN};
  set(3, 1);
  // The last entry, 8191, holds 12191, and 12191 / 16 is 761.9375 K. An absurd reading is held
  // there instead of running past the table.
  EXPECT_NEAR(corrected(1e30F), 761.9375 - 273.15, 0.13);
}

TEST_F(SecondCorrection, TheTransmittanceComesFromTheGridThatTheHeaderAnnounces) {
  // The header's second sample decides: 63 still means 56 × 64, while 64 and 300 mean 42 × 88. A
  // wrong width would take row and column from the wrong places and miss the expected 16384 - 552.
  const Samples tables[] = {
      slopedTable({}, 56, 64),
      slopedTable({0, 63, 0xFFFF, 0xFFFF}, 56, 64),
      slopedTable({0, 64, 0xFFFF, 0xFFFF}, 42, 88),
      slopedTable({0, 300, 0xFFFF, 0xFFFF}, 42, 88),
  };
  for (const Samples& table : tables) {
    setUp(table);
    // 0.5 m is column 5, and the first estimate of 377 K lies at row 5.15.
    EXPECT_NEAR(corrected(kReading), targetBehind(kReadingKelvin, (16384 - 500 - 52) / 16384.0), 0.005);
    set(0, 1e9F);
    // The distance lies far beyond the last column, yet the lookup has to stay within the table.
    EXPECT_TRUE(std::isfinite(corrected(kReading)));
  }
}

TEST_F(SecondCorrection, HumidAirCostsMoreOverADistance) {
  setUp(Samples(3840, 15000));
  set(0, 8);
  set(4, 1);
  // Saturated air of 20 °C has 2336 Pa. The first estimate is 380.6 K, and 8 m is three doublings.
  const double coefficient = (std::pow(410.15 / 380.6, 4) - 1) * 0.01 - 0.04;
  // The damp air lowers the share from the table's 0.916 to about 0.867. The factor 3 is the
  // binary logarithm of the 8 m.
  const double share = 15000 / 16384.0 * std::pow(2336 / 1425.0, 3 * coefficient);
  EXPECT_NEAR(corrected(kReading), targetBehind(kReadingKelvin, share), 0.01);
}

TEST_F(SecondCorrection, AParameterOutOfRangeLeavesTheResultUnwritten) {
  const struct {
    std::uint32_t id;
    float value;
    const char* line;
  } cases[] = {
      {3, 0, "temp_correct failed"},          {3, 1.01F, "ems is out of range"},
      {3, NAN, "ems is out of range"},        {4, 1.01F, "hum is out of range"},
      {0, NAN, "second temp correct failed"},
  };
  for (const auto& c : cases) {
    // Setting up again brings back the configured values, so that a bad value does not carry over
    // into the next case.
    init_second_correction_handle();
    set(c.id, c.value);
    ConsoleCapture console;
    EXPECT_EQ(corrected(kReading), kUnwritten);
    EXPECT_THAT(console.take(), AllOf(HasSubstr(c.line), HasSubstr("single_point_correct failed")));
  }
}

TEST_F(SecondCorrection, Version0CorrectsNucValuesWithTheHumidityTable) {
  const Samples table = slopedTable({}, 4 * 14, 64);
  second_correction_v0_priv_handle_t block;
  block.nuc_table = nucTable.data();
  block.correct_table = table.data();
  isp_module_handle_t handle;
  ASSERT_EQ(second_correction_init(&handle, 0, &block, &common_handle, nullptr, nullptr), 0);
  // The block starts without the distance and temperature lists, and they have to be set under ids
  // 0 and 1 before any lookup.
  EXPECT_EQ(corrected(kReading, handle), kUnwritten) << "the lists are missing";
  second_correction_set_param(&handle, 0, ruzuze::dist_table.data());
  second_correction_set_param(&handle, 1, ruzuze::temp_table.data());

  const auto correctFor = [&](std::initializer_list<float> values) {
    // The values go to consecutive ids from 2 on, so their order matters: distance, ta, tu,
    // emissivity, humidity.
    for (std::uint32_t id = 2; const float value : values) set(id++, value, handle);
    return corrected(kReading, handle);
  };
  // 2 × 3999 − 1600 is entry 3199.
  EXPECT_NEAR(correctFor({0.25F, -10, 26.875F, 0.5F, 0}), 7199 / 16.0 - 273.15, 0.001);

  // The cases below read the transmittance from the log, so its mask is set first.
  set_algorithm_log_mask(19, 1);
  const struct {
    float dist, ta, hum;
    const char* line;
  } cases[] = {
      {0.1F, 55, 0, "dst_tau = 16254\n"},          // Row 13.
      {0.25F, 55.5F, 0.31F, "dst_tau = 16124\n"},  // Row 12 of the second bin.
      {4.25F, 12.5F, 1, "dst_tau = 12179\n"},      // Row 3.5 of the last bin, column 37.5.
      {50, 20, 0, "dist is invalid"},
      {1, 20, 1.5F, "humidity is invalid"},
  };
  // The four distance bins of 14 rows lie one after the other. In the third case the row is 3 × 14
  // + 3.5 = 45.5 and the column 37.5, so the table gives 16384 - 455 - 3750 = 12179.
  for (const auto& c : cases) {
    ConsoleCapture console;
    correctFor({c.dist, c.ta, 20, 1, c.hum});
    EXPECT_THAT(console.take(), HasSubstr(c.line));
  }
}

}  // namespace
}  // namespace talov7::test
