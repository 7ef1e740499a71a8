/*
 * Checks how transmittance tables are laid out, indexed, interpolated, written and stored. Most
 * table tests use slopingTable, whose entries encode their own row and column, so an expected
 * number tells which grid position the lookup reached. The index finders are tested on their own,
 * then through the readers and writers that depend on them. Readers and writers follow different
 * rules at the edges of the grid, and the last test covers single words in a file.
 */
#include <algorithm>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;

/// Entry (row, column) is 1000 + 100 row + 2 column, behind a header when there is a version.
Words slopingTable(int rows, int columns, std::optional<std::uint16_t> version = {}) {
  Words table;
  if (version) {
    // The second word of the header is the version. The header takes 128 words, so the grid starts
    // at word 128.
    table = {0, *version, 0xFFFF, 0xFFFF};
    table.resize(128);
  }
  // The integer division comes first, so the row term grows by 100 once per full row: entry 65 of
  // a table 64 wide is 1000 + 100 + 2 = 1102.
  for (int i = 0; i < rows * columns; ++i) table.push_back(1000 + i / columns * 100 + i % columns * 2);
  return table;
}

TEST(Grids, HoldTheirValuesAndAgreeWithTheirRules) {
  for (const auto& [index, metres] : {std::pair{0, 0.25},
                                      {19, 1.2},
                                      {27, 2},
                                      {37, 4},
                                      {45, 8},
                                      {50, 13},
                                      {58, 28},
                                      {63, 50},
                                      {68, 100},
                                      {78, 300},
                                      {82, 500},
                                      {87, 1000}}) {
    EXPECT_EQ(dist_table_v3[index], metres);
  }
  EXPECT_EQ(target_temp_table.back(), 1623.15);
  EXPECT_EQ(new_target_temp_table.back(), 1273.15);
  EXPECT_EQ(target_temp_table_v3[24], 873.15);
  EXPECT_EQ(target_temp_table_v3.back(), 1873.15);

  // This has to come before the generators run: they refill new_dist_table with values of float
  // precision, after which an entry such as 1.2 no longer equals its double.
  EXPECT_EQ(new_dist_table, dist_table_v3);
  generate_distance_table();
  generate_new_distance_table();
  for (std::size_t i = 0; i < 88; ++i)
    EXPECT_EQ(new_dist_table[i], static_cast<float>(dist_table_v3[i])) << i;
  EXPECT_TRUE(std::equal(dist_table.begin(), dist_table.end(), new_dist_table.begin()));
  // The table behind this call has 64 entries, so 65 lies past its end. For the longer one, 0 and
  // 89 lie on either side of its 88 entries.
  EXPECT_EQ(distance_calculate(65), 0);
  EXPECT_EQ(new_distance_calculate(0), 0);
  EXPECT_EQ(new_distance_calculate(89), 0);
}

// Without a header, or with version 63, the grid is 56 x 64. Versions 64 and 256 select 42 x 88,
// and 257 selects 45 x 88 with temperatures of its own: 600 °C is row 25 in the former and row 24
// in the latter.
TEST(CorrectTable, TheHeaderSelectsTheGrid) {
  // The first case traces as 1000 + 1.5 x 100 + 46.5 x 2 = 1243. Below the grid the lookup
  // extrapolates, which gives 1000 - 100 - 2 = 898; above it the last row and column hold. At 9.9
  // m, column 46.9, row 55 gives 6593.8, which becomes 6593.
  const struct {
    Words table;
    float temp, distance;
    int tau;
  } cases[] = {
      {slopingTable(56, 64), 12.5F, 9.5F, 1243},  // Row 1.5, column 46.5.
      {slopingTable(56, 64, 63), 12.5F, 9.5F, 1243},
      {slopingTable(56, 64), -50, 0.2F, 898},     // Extrapolated to row and column -1.
      {slopingTable(56, 64), 1337.5F, 65, 6576},  // The last column holds.
      {slopingTable(56, 64), 2000, 9.9F, 6593},   // The last row rounds down.
      {slopingTable(56, 64), 2000, 50, 6626},
      {slopingTable(42, 88, 64), 600, 65, 3629},  // Row 25, column 64.5.
      {slopingTable(42, 88, 256), 2000, 5000, 5274},
      {slopingTable(45, 88, 257), 600, 65, 3529},  // Row 24.
      {slopingTable(45, 88, 257), 1575, 1000, 5524},
  };
  for (const auto& [table, temp, distance, expected] : cases) {
    std::uint16_t tau = 0;
    EXPECT_EQ(read_compatible_tau_with_target_temp_and_dist(table.data(), &tau, temp, distance), 0);
    EXPECT_EQ(tau, expected) << temp << ' ' << distance;
  }
}

// The emissivity is rounded to two decimals before the lookup, so 0.855 and 0.854 land in
// different columns. A value below the grid, such as 0.79, comes back as given.
TEST(CorrectTable, OnlyTheThirdGenerationCorrectsTheEmissivity) {
  const float cases[][3] = {
      {25, 0.855F, 0.86F}, {25, 0.854F, 0.85F}, {-60, 0.80F, 0.75F},   {-20, 0.80F, 0.79F},
      {150, 0.90F, 0.88F}, {450, 0.85F, 0.76F}, {900, 0.9895F, 0.98F}, {800, 0.80F, 0.61F},
      {800, 0.79F, 0.79F}, {800, 0.99F, 0.99F},
  };
  for (const auto& [temp, given, corrected] : cases) {
    float ems = 0;
    // A table of no rows is just the header, which suffices here because the correction comes from
    // ems_correct_table. The temporary lives until the end of the full expression, so its data
    // pointer is valid during the call.
    EXPECT_EQ(
        read_compatible_ems_with_target_temp_and_org_ems(slopingTable(0, 1, 257).data(), &ems, temp, given),
        0);
    EXPECT_EQ(ems, corrected) << temp << ' ' << given;
    EXPECT_EQ(
        read_compatible_ems_with_target_temp_and_org_ems(slopingTable(0, 1, 256).data(), &ems, temp, given),
        0);
    EXPECT_EQ(ems, given);
  }
  // From -10 °C up, heat only ever lowers the emissivity.
  for (std::size_t i = 5 * 20; i < ems_correct_table.size(); ++i) {
    EXPECT_LE(ems_correct_table[i], ems_correct_table[i - 20]) << i;
  }
}

TEST(TauTables, IndexesFindTheirGridPoints) {
  // For writing, a distance that matches no grid point takes the last column, as 1.01 does. For
  // reading, a value just short of a grid point counts as that point: 0.9995 gives 15, but 0.998
  // gives 14. A distance of 50 may be written but not read.
  const struct {
    int (*find)(std::uint16_t*, float);
    std::vector<std::pair<float, int>> indexes;  ///< -1 for a refusal.
  } cases[] = {
      {get_hum_index, {{0, 0}, {0.3F, 1}, {0.5F, 2}, {0.7F, 2}, {0.71F, 3}, {1.1F, -1}, {kNan, -1}}},
      {get_dist_write_index, {{0.25F, 0}, {1.0005F, 15}, {1.01F, 63}, {50, 63}, {0.24F, -1}, {51, -1}}},
      {get_dist_read_index, {{0.25F, 0}, {0.998F, 14}, {0.9995F, 15}, {49.9995F, 63}, {50, -1}, {kNan, -1}}},
      {get_temp_write_index, {{-5, 0}, {50, 11}, {52, 12}, {55, 12}, {56, -1}}},
      {get_temp_read_index, {{-40, 0}, {-0.01F, 0}, {0, 1}, {54.9F, 11}, {55, 13}, {56, 12}}},
      {get_target_temp_write_index, {{273.15F, 1}, {280, 55}, {248, -1}, {1624, -1}}},
      {get_target_temp_read_index, {{200, 0}, {273.15F, 1}, {1622, 54}, {1700, 55}}},
      {get_compatible_target_temp_read_index_of_ems_table, {{228.1F, 0}, {228.15F, 1}, {1073.149F, 85}}},
      {get_compatible_ems_read_index_of_ems_table, {{0.8F, 19}, {0.984F, 1}, {0.79F, -1}}},
  };
  for (const auto& [find, indexes] : cases) {
    for (const auto& [value, expected] : indexes) {
      std::uint16_t index = 0;
      // An index is compared only after a successful call; a refusal counts as -1.
      EXPECT_EQ(find(&index, value) == 0 ? index : -1, expected) << value;
    }
    EXPECT_EQ(find(nullptr, indexes[0].first), -1);
  }
}

TEST(TauTables, ReadersInterpolateInnerRowsOnly) {
  const Words table = slopingTable(56, 64);
  std::uint16_t tau = 0;
  const float byAmbient[][4] = {
      {0.1F, 2.5F, 9.9F, 1243}, {0.4F, 2.5F, 9.5F, 2643}, {0.1F, -2, 9.5F, 1093},
      {1.0F, 55, 9.5F, 6593},   {1.0F, 60, 9.5F, 6493},   {1.0F, 52.5F, 49.9995F, 6476},
  };
  for (const auto& [humidity, ambient, distance, expected] : byAmbient) {
    // The row is 14 times the humidity index plus the ambient index: a humidity of 0.4 and 2.5 °C
    // give row 14 + 1.5, hence 1000 + 1550 + 93 = 2643. At -2 °C row 0 holds, with no
    // extrapolation. Fractions are dropped, so 1243.8 becomes 1243.
    EXPECT_EQ(read_tau(table.data(), &tau, humidity, ambient, distance), 0);
    EXPECT_EQ(tau, expected) << ambient;
  }
  const float byTarget[][3] = {
      {12.5F, 9.9F, 1244}, {-10, 9.5F, 1093}, {1400, 9.5F, 6593}, {1337.5F, 49.9995F, 6576}};
  for (const auto& [target, distance, expected] : byTarget) {
    // This table has a header, which the reader skips. It rounds to nearest, so at 9.9 m the same
    // 1243.8 becomes 1244.
    EXPECT_EQ(read_tau_with_target_temp_and_dist(slopingTable(56, 64, 300).data(), &tau, target, distance),
              0);
    EXPECT_EQ(tau, expected) << target;
  }
}

TEST(TauTables, WritersChangeOneEntry) {
  Words table(kTauTableSize), expected(kTauTableSize);
  EXPECT_EQ(write_tau(table.data(), 11, 0.6F, 25, 1), 0);
  // One humidity covers 14 rows of 64 columns, which is 896 entries. A humidity of 0.6 has index
  // 2, 25 °C has row 6 and 1 m has column 15.
  expected[2 * 896 + 6 * 64 + 15] = 11;
  EXPECT_EQ(write_tau(table.data(), 22, 0.9F, 52, 1.01F), 0);
  expected[3 * 896 + 12 * 64 + 63] = 22;
  // Only the low 16 bits of the value are stored, so 0x10000 + 33 arrives as 33.
  EXPECT_EQ(write_tau_with_target_temp_and_dist(table.data(), 0x10000 + 33, 100, 0.3F), 0);
  expected[5 * 64 + 1] = 33;
  // The arguments are checked in the order humidity, temperature, distance: each of the first
  // three cases mends one argument and fails on the next. The refused read has the table itself as
  // its output, so the comparison below covers it as well.
  expectRefusals({
      {[&] { return write_tau(table.data(), 1, 2, 99, 99); }, "get_hum_index] humidity is invalid"},
      {[&] { return write_tau(table.data(), 1, 0, 99, 99); }, "get_temp_write_index] d is invalid"},
      {[&] { return write_tau(table.data(), 1, 0, 0, 99); }, "get_dist_write_index] d is invalid"},
      {[&] { return write_tau_with_target_temp_and_dist(table.data(), 1, -30, 1); },
       "get_target_temp_write_index] target tempperature is invalid"},
      {[&] { return read_tau(table.data(), table.data(), 0, 0, 50); },
       "get_dist_read_index] dist is invalid"},
  });
  EXPECT_EQ(table, expected);

  // The value is (400 - 100) / (500 - 100) x 16384 = 12288. A ratio of 2 is cut to 16384, but a
  // negative ratio is kept.
  EXPECT_EQ(calculate_tau(400, 100, 500, 100), 12288);
  EXPECT_EQ(calculate_tau(900, 100, 500, 100), 16384);
  EXPECT_EQ(calculate_tau(0, 100, 500, 100), -4096);
}

TEST(TauFile, OneLittleEndianWordChangesInPlace) {
  const Path path = scratchDirectory() / "tau.bin";
  const Path missing = path.parent_path() / "missing.bin";
  ASSERT_TRUE(files::replace(path, Bytes{1, 2, 3, 4, 5, 6, 7}));
  // Word 1 occupies bytes 2 and 3. Of the value the low 16 bits, 0x4241, are written with the low
  // byte first, which reads as AB.
  EXPECT_EQ(tau_data_write(path.c_str(), 1, 0x7F4241), 0);
  EXPECT_EQ(outputOf("cat " + path.string()), "\1\2AB\5\6\7");
  std::uint16_t tau = 0;
  EXPECT_EQ(tau_data_read(path.c_str(), 2, &tau), 0);

  // Word 3 would need bytes 6 and 7, but the file has seven bytes, so the read comes up short.
  // Writing to a missing file must fail without creating it.
  expectRefusals({
      {[&] { return tau_data_read(path.c_str(), 3, &tau); }, "tau_data_read] file read fail", -3},
      {[&] { return tau_data_read(nullptr, 0, &tau); }, "tau_data_read] file_name or tau_value is NULL"},
      {[&] { return tau_data_write(missing.c_str(), 0, 1); }, "tau_data_write] file open fail", -3},
      {[&] { return tau_data_write("/dev/full", 0, 1); }, "tau_data_write] file write fail", -3},
  });
  EXPECT_EQ(tau, 0x0605);
  EXPECT_FALSE(files::exists(missing));
}

}  // namespace
}  // namespace talov7::test
