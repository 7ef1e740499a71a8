/*
 * Follows a calibration point from drift correction to a rebuilt NUC-T table. The drift tables
 * turn a raw value into a NUC value and back, `multi_point_calc_user_defined_nuc` makes a point
 * from a measured and a set temperature, and `multi_point_calc_new_nuc_table` bends the old table
 * through a list of such points. That last call sorts the points and may reverse the old table,
 * both in the caller's memory. The interpolation beneath is tested on its own at the end.
 */
#include <algorithm>
#include <numeric>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;
using testing::ElementsAre;
using testing::FieldsAre;
using Offsets = std::vector<std::int16_t>;
using Points = std::vector<CalibrationPoint>;

TEST(Drift, TheFocalPlaneSelectsGainAndOffset) {
  Words kt(kDriftTableSize, 8192);
  Offsets bt(kDriftTableSize);
  std::iota(bt.begin(), bt.end(), -100);
  ktbt_param drift{.a = 8192, .b = 10, .c = 1000, .kt_array = kt.data(), .bt_array = bt.data()};
  std::uint16_t nuc = 0;
  // The entry is reading x a / 16384 + b - c, held within the table: 3001 gives 1500 + 10 - 1000 =
  // 510, whose offset is 410. The gain 8192 is one half, so 1000 becomes 500 + 410 = 910. Reading
  // 0 lands below the table and takes entry 0, with offset -100. The last two rows hold the result
  // within 0 and 16383.
  const int cases[][3] = {
      {0, 1000, 400}, {3001, 1000, 910}, {65535, 1000, 1600}, {0, 10, 0}, {0, 40000, 16383}};
  for (const auto& [reading, raw, corrected] : cases) {
    drift.focal_plane = reading;
    EXPECT_EQ(ktbt_correct_process(&drift, raw, &nuc), 0);
    EXPECT_EQ(nuc, corrected);
  }

  const auto undo = [&](int corrected) {
    // The loop left `focal_plane` at 65535, but the reading passed here, 3001, is the one that
    // selects entry 510.
    return reverse_ktbt_correct(&drift, kt.data(), bt.data(), 0, 3001, corrected, &nuc) == 0 ? nuc : -1;
  };
  EXPECT_EQ(undo(910), 999);  // The least value that rounds to 910.
  // The offset 410 is more than 400, and the negative answer comes back as 16383 rather than 0.
  EXPECT_EQ(undo(400), 16383);
  // A gain of zero can't be divided out, so the call fails.
  kt[510] = 0;
  EXPECT_EQ(undo(910), -1);
}

TEST(MultiPoint, TheModeDecidesHowTheSceneBearsOnTheSetting) {
  const Words kt(kDriftTableSize, 16384), nucTable = linearNucTable(), taus(kTauTableSize, 16384);
  const Offsets bt(kDriftTableSize, 0), newBt(kDriftTableSize, 50);
  const multi_point_calib_array tables{kt.data(), bt.data(), nucTable.data(), taus.data()};
  const DriftTables newTables{kt.data(), newBt.data()};
  MultiPointParam param{.env = {.dist = 9, .ems = 0.5F, .hum = 0.5F, .ta = 26.85F, .tu = 26.85F}};

  // Half of 400 K and half of 300 K: the mean NUC, or 360.29 K by the fourth-power law.
  const struct {
    int mode, nuc;
    float kelvin;
  } cases[] = {{0, 3200, 400}, {3, 3200, 400}, {4, 3528, 360.29F}, {6, 3528, 360.29F}, {7, 4800, 400}};
  CalibrationPoint point;
  for (const auto& [mode, nuc, kelvin] : cases) {
    // Made anew for each mode, because the call may replace `setting_temp`: modes 4 and 6 leave
    // 360.29 K in it.
    TempPair temps{76.85F, 126.85F};
    EXPECT_EQ(multi_point_calc_user_defined_nuc(&param, mode, &tables, &newTables, &temps, &point), 0);
    // The output of 350 K is NUC 3200. It counts as 3199 before the new tables add their offset of
    // 50, whatever the mode.
    EXPECT_THAT(point, FieldsAre(3199 + 50, nuc)) << mode;
    EXPECT_NEAR(temps.setting_temp + 273.15, kelvin, 0.01);
  }

  param.env.ems = 0;
  TempPair temps;
  const auto refusal = [&](int mode, const DriftTables& next, const std::string& message) {
    // `mode` and `next` are captured by value because the call runs after this lambda has
    // returned. The rest is captured by reference and outlives it.
    return Refusal{[&, mode, next] {
                     return multi_point_calc_user_defined_nuc(&param, mode, &tables, &next, &temps, &point);
                   },
                   "multi_point_calc_user_defined_nuc] " + message};
  };
  expectRefusals({
      refusal(0, newTables, "calc_env_factor_with_dist_and_env_temp failed"),
      refusal(5, newTables, "read_tau_with_target_temp_and_dist failed"),
      refusal(7, {kt.data(), nullptr}, "multi_point_calib_array is invalid"),
  });
}

TEST(MultiPoint, TheNewTableReadsTheSettingAtTheOutput) {
  Words table = linearNucTable(), result(kNucTableSize);
  Points identity{{0, 0}, {16383, 16383}};
  ASSERT_EQ(multi_point_calc_new_nuc_table(table.data(), identity.data(), 2, result.data()), 0);
  EXPECT_EQ(result, table);

  // Slope 2 up to the middle point, 1/2 from there; both ends run into the old table's limits.
  Points points{{9000, 8000}, {3000, 2000}, {7000, 4000}};
  ASSERT_EQ(multi_point_calc_new_nuc_table(table.data(), points.data(), 3, result.data()), 0);
  // Output 5000 lies halfway between 3000 and 7000, so its setting is 3000. Past the last point
  // the segment goes on: 12000 gives 8000 + 2 x 3000 = 14000, while 16382 would give 22764 and
  // stops at the last entry. An entry covers two NUC values, hence the halving below.
  for (const auto& [output, setting] : {std::pair{0, 500},
                                        {3000, 2000},
                                        {5000, 3000},
                                        {7000, 4000},
                                        {9000, 8000},
                                        {12000, 14000},
                                        {16382, 16382}}) {
    EXPECT_EQ(result[output / 2], table[setting / 2]) << output;
  }
  // The caller's own points come back sorted.
  EXPECT_THAT(points, ElementsAre(FieldsAre(3000, 2000), FieldsAre(7000, 4000), FieldsAre(9000, 8000)));
}

TEST(MultiPoint, ADescendingTableKeepsItsRange) {
  Words table(kNucTableSize), result(kNucTableSize);
  for (int k = 0; k < 8192; ++k) table[k] = 7000 - std::max(k - 10, 0) / 4;
  const Words before = table;
  EXPECT_EQ(hotmode_calc(table.data()), 1);
  Points identity{{16384, 16384}, {0, 0}};
  ASSERT_EQ(multi_point_calc_new_nuc_table(table.data(), identity.data(), 2, result.data()), 0);
  EXPECT_EQ(result, before);

  // The old table was turned round in place to make it ascending, and stays so until
  // `hotmode_reverse` restores it. The result, in contrast, has the original direction.
  EXPECT_EQ(hotmode_calc(table.data()), 0);
  EXPECT_EQ(hotmode_reverse(&table, table.size(), table.data()), 0);
  EXPECT_EQ(table, before);
  EXPECT_EQ(hotmode_calc(Words(kNucTableSize, 5).data()), 0);

  // Its points count from the far end.
  Points shifted{{3000, 2000}, {7000, 6000}};
  ASSERT_EQ(multi_point_calc_new_nuc_table(table.data(), shifted.data(), 2, result.data()), 0);
  EXPECT_EQ(result[(16384 - 3000) / 2], before[(16384 - 2000) / 2]);
}

TEST(MultiPoint, UnusablePointsChangeNothing) {
  Words table = linearNucTable(), result(kNucTableSize);
  std::reverse(table.begin(), table.end());
  const Words before = table;
  // A list needs at least two points, no value above 16384, and no two equal outputs or settings,
  // since either would leave a segment without a usable slope. The table here is descending, so
  // the check below also proves that the refusal comes before the table is turned round.
  for (Points points :
       {Points{{1, 1}}, {{1, 1}, {16385, 9}}, {{1, 1}, {9, 65535}}, {{1, 5}, {9, 5}}, {{5, 1}, {5, 9}}}) {
    EXPECT_EQ(multi_point_calc_new_nuc_table(table.data(), points.data(), points.size(), result.data()), -1);
  }
  EXPECT_EQ(table, before);
  EXPECT_EQ(result, Words(kNucTableSize));
}

TEST(MultiPoint, SortingSplitsPairs) {
  Points points{{5, 1}, {3, 9}};
  sort_multi_point_nuc(points.data(), 2);
  // Outputs and settings are sorted separately, so both rise along the list, but 5 no longer
  // belongs to 1.
  EXPECT_THAT(points, ElementsAre(FieldsAre(3, 1), FieldsAre(5, 9)));
}

TEST(MultiPoint, InterpolationExtendsTheEndSegments) {
  const std::vector<float> xs{0, 10, 20, 40}, ys{0, 100, 150, 160}, level{3, 3};
  const InterpTable table{xs.data(), ys.data(), 4};
  float y = 0;
  // Outside the table the nearest segment goes on: -5 follows the first slope of 10 to -50, and 60
  // follows the last slope of 1/2 to 170.
  const float cases[][2] = {{-5, -50}, {0, 0},    {5, 50},   {10, 100},
                            {15, 125}, {30, 155}, {40, 160}, {60, 170}};
  for (const auto& [x, expected] : cases) {
    EXPECT_EQ(LinearInterp(&table, &y, x), 0);
    EXPECT_EQ(y, expected) << x;
  }
  for (const InterpTable bad :
       {InterpTable{xs.data(), ys.data(), 1}, {level.data(), ys.data(), 2}, {nullptr, ys.data(), 2}}) {
    EXPECT_EQ(LinearInterp(&bad, &y, 1), -1);
  }
}

}  // namespace
}  // namespace talov7::test
