// The tables that the build generates from the simulator's model.

#include "talov7/platform/bundle.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "talov7/sim/sensor.hpp"

namespace talov7::sim {
namespace {

// A file that cannot be read comes back as empty Data, so a size check has to come before a lookup
// by index.
Data bundled(const std::string& name) {
  return files::read(bundle::path().value() / "bin" / name).value_or(Data());
}

TEST(Bundle, DefaultCalibrationIsCloseToThatOfAnyCamera) {
  const Sensor sensor(11);
  for (const Gain gain : {Gain::high, Gain::low}) {
    const std::string folder = gain == Gain::high ? "high/" : "low/";
    const Data nominal = bundled(folder + "nuc_t.bin");
    const Data own = sensor.factoryTable(Table::nucT, gain);
    ASSERT_EQ(nominal.size(), own.size());
    // Sorted when walked from the back means that the table never rises from its first entry to
    // its last.
    EXPECT_TRUE(std::is_sorted(nominal.samples().rbegin(), nominal.samples().rend()));
    // Entries are sixteenths of a kelvin: 4770 / 16 - 273.15 is about 25 °C.
    EXPECT_GT(nominal.samples().front() / 16.0 - 273.15, gain == Gain::high ? 160 : 560);
    EXPECT_LT(nominal.samples().back() / 16.0 - 273.15, -20);
    EXPECT_NEAR(nominal.samples()[4000], own.samples()[4000], 2 * 16);
    // 32768 is a gain of 1 with 15 fractional bits. In the dead-pixel map a set bit marks a live
    // pixel, so 0xFF stands for eight live ones.
    EXPECT_EQ(bundled(folder + "k.bin").samples()[777], 32768);
    EXPECT_EQ(bundled(folder + "dp.bin").bytes()[777], 0xFF);
  }
}

TEST(Bundle, TransmittanceIsOneAtTheCalibrationDistanceAndFallsFromThere) {
  struct Case {
    const char* name;
    std::size_t size, firstWord, rows, distances;
  };
  const Case cases[] = {{"high/tau.bin", 7168, 0, 4 * 14, 64},
                        {"low/tau.bin", 7168, 0, 4 * 14, 64},
                        {"high/V7-3.2mm-H-V16.bin", 7680, 128, 42, 88},
                        {"low/V7-3.2mm-L-V16.bin", 7680, 128, 42, 88}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const Data table = bundled(test.name);
    ASSERT_EQ(table.size(), test.size);
    for (std::size_t index = 0; index < test.rows; ++index) {
      // Rows follow one another without gaps after `firstWord` 16-bit words: 56 rows of 64 samples
      // fill the 7168 bytes exactly.
      const auto row = table.samples().subspan(test.firstWord + index * test.distances, test.distances);
      // 16384 is a transmittance of 1.
      EXPECT_EQ(row.front(), 16384);
      EXPECT_TRUE(std::is_sorted(row.rbegin(), row.rend()));
      EXPECT_NEAR(row[63] / 16384.0, 0.9, 0.08) << "at 50 m";
    }
  }
  const Data header = bundled("high/V7-3.2mm-H-V16.bin").first(8);
  // The explicit length keeps the zero byte inside the literal from ending the string after one
  // character.
  EXPECT_EQ(header.text().substr(2), std::string_view("\x40\0\xFF\xFF\xFF\xFF", 6));
}

TEST(Bundle, GammaRisesOverTheWholeScale) {
  const Data gamma = bundled("gamma.bin");
  // One entry for each 14-bit value, so a 14-bit sample can serve as the index.
  ASSERT_EQ(gamma.samples().size(), 16384U);
  EXPECT_EQ(gamma.samples().front(), 0);
  EXPECT_EQ(gamma.samples().back(), 16383);
  EXPECT_TRUE(std::is_sorted(gamma.samples().begin(), gamma.samples().end()));
}

}  // namespace
}  // namespace talov7::sim
