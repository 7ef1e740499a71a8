/*
 * Tests conversion between temperature and NUC values, the correction for the scene, and the
 * recalibration of linear sensors. A curve gives NUC as a quadratic in kelvin with coefficients c1
 * and c2 in units of 2^-20, and a table holds its inverse, one temperature in 1/16 K for every
 * second NUC value. A scene is reduced to a gain KE and an offset BE, which are then applied to a
 * NUC value or undone. Most expected numbers can be worked out by hand from `linearNucTable` or
 * the curve that matches it.
 */
#include <algorithm>
#include <cmath>

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;
using testing::FieldsAre;

/// The curve of `linearNucTable`.
constexpr nuc_factor kLinearCurve{-8000, 32 << 20, 0};

TEST(NucCurve, TablesInvertTheCurve) {
  const struct {
    int (*generate)(const nuc_factor*, std::uint16_t*);
    nuc_factor curve;
    double coldest, hottest;
  } cases[] = {
      {generate_high_gain_nuc_t, {-6000, 20 << 20, 60000}, 253, 423},
      {generate_low_gain_nuc_t, {1000, 2 << 20, 15000}, 273, 823},
      {generate_high_gain_nuc_t, {-30000, 100 << 20, 60000}, 253, 423},  // Leaves the table at both ends.
  };
  for (const auto& [generate, curve, coldest, hottest] : cases) {
    Words table(kNucTableSize);
    ASSERT_EQ(generate(&curve, table.data()), 0);
    const double a = curve.c2 / 1048576.0, b = curve.c1 / 1048576.0;
    for (int k = 0; k < 8192; ++k) {
      // The quadratic formula gives the temperature at which the curve reaches 2k. In the second
      // case the term under the root is about 4 - 57 at k = 0, so it is raised to 0; the result is
      // then negative and clamps to the coldest temperature.
      const double root = (std::sqrt(std::max(b * b + 4 * a * (2 * k - curve.c0), 0.0)) - b) / (2 * a);
      ASSERT_NEAR(table[k] / 16.0, std::clamp(root, coldest, hottest), 0.35) << k;
    }
  }

  const nuc_factor flat{1000, 0, 0};
  Words table(kNucTableSize), expected(kNucTableSize, 6768);
  // A flat curve at 1000 is never reached from below: the 500 entries under it hold the coldest
  // temperature, 253 x 16 = 4048, and from 2k = 1000 on they hold the hottest, 423 x 16 = 6768.
  std::fill_n(expected.begin(), 500, 4048);
  generate_high_gain_nuc_t(&flat, table.data());
  EXPECT_EQ(table, expected);

  // Entry k is first reached at exactly 250 + k / 16 K.
  generate_high_gain_nuc_t(&kLinearCurve, table.data());
  for (int k = 0; k < 8192; ++k) ASSERT_EQ(table[k], std::clamp(4000 + k, 4048, 6768));
}

TEST(NucCurve, TemperaturesAndNucValuesConvertBothWays) {
  const nuc_factor curve{100, 1 << 20, 1 << 15};  // 100 + T + T² / 32: 3226.27 at 300.7 K.
  std::uint16_t value = 0;
  // This call takes degrees Celsius, while the reverse call below takes kelvin.
  calculate_nuc_with_nuc_factor(&curve, &value, 27.55F);
  EXPECT_EQ(value, 3226);
  reverse_calc_NUC_with_env_correct(&curve, &value, 300);  // 3212.5.
  EXPECT_EQ(value, 3213);
  // The curve gives 6400 - 8000 = -1600 here, and a negative NUC value becomes 16383, not 0.
  reverse_calc_NUC_with_env_correct(&kLinearCurve, &value, 200);
  EXPECT_EQ(value, 16383);

  Words table(kNucTableSize);
  // Steps of 1/4 K from 250 K, so 300 K is entry 200, or NUC 400. 300.1 K is nearer to that entry
  // than to the next, and 300.15 K is nearer to entry 201, or NUC 402. Temperatures beyond the
  // table take its first or last entry.
  for (int k = 0; k < 8192; ++k) table[k] = 4000 + 4 * k;
  for (const auto& [kelvin, nuc] :
       {std::pair{300.0F, 400}, {300.1F, 400}, {300.15F, 402}, {100.0F, 0}, {kInfinity, 16382}}) {
    EXPECT_EQ(reverse_calc_NUC_with_nuc_t(table.data(), &value, kelvin - 273.15F), 0);
    EXPECT_EQ(value, nuc) << kelvin;
  }
  // Entry 7990 is 300.25 K and entry 7991 is 300 K; between them the nearer one is taken.
  const Words falling(table.rbegin(), table.rend());
  for (const auto& [kelvin, nuc] : {std::pair{300.0F, 15982}, {300.1F, 15982}, {300.15F, 15980}}) {
    EXPECT_EQ(reverse_calc_NUC_with_nuc_t(falling.data(), &value, kelvin - 273.15F), 0);
    EXPECT_EQ(value, nuc) << kelvin;
  }
  // Odd NUC values share the entry of the even one below, and any value past the table reads the
  // last entry, 4000 + 4 x 8191 = 36764.
  for (const auto& [nuc, temp] : {std::pair{400U, 4800}, {401U, 4800}, {UINT32_MAX, 36764}}) {
    EXPECT_EQ(remap_temp(table.data(), nuc, &value), 0);
    EXPECT_EQ(value, temp);
  }
  EXPECT_EQ(reverse_calc_NUC_with_nuc_t(Words(kNucTableSize, 4000).data(), &value, 20), -1);
  // The failed call has also cleared the output, which held 36764.
  EXPECT_EQ(value, 0);
}

TEST(EnvironmentFactor, EveryFormGivesTheSameFactor) {
  // e = 1/2 and t = 1/4 with NUC 1600 (300 K) and 3200 (350 K): KE is 8, and BE is 6 x 1600 + 1 x 3200.
  const EnvParam original{64, 32, 300, 350}, fine{8192, 4096, 4800, 5600};
  const env_correct_param scene{.dist = 9, .ems = 0.5F, .hum = 0.5F, .ta = 26.85F, .tu = 76.85F};
  // With every entry equal to 4096, the transmission is 1/4 whatever the distance and humidity.
  const Words nucTable = linearNucTable(), tauTable(kTauTableSize, 4096);
  EnvFactor factors[5];
  calculate_new_KE_and_BE(&fine, &kLinearCurve, kHighGain, &factors[0]);
  calculate_org_KE_and_BE_with_nuc_t(&original, nucTable.data(), kHighGain, &factors[1]);
  calculate_new_KE_and_BE_with_nuc_t(&fine, nucTable.data(), kLowGain, &factors[2]);
  calc_env_factor_with_dist_and_env_temp(&scene, tauTable.data(), nucTable.data(), &factors[3]);
  for (int i = 0; i < 4; ++i) EXPECT_THAT(factors[i], FieldsAre(8 * 16384, 12800)) << i;
  calculate_KE_and_BE(&original, &kLinearCurve, kHighGain, &factors[4]);
  // This form alone scales KE by 16383, so its result is checked apart from the others.
  EXPECT_THAT(factors[4], FieldsAre(8 * 16383, 12800));

  std::uint16_t nuc = 0;
  // 8 x 2000 - 12800 is 3200, and the reverse call adds the offset before dividing. An input of
  // 1000 would give -4800, which comes out as 16383.
  recalc_NUC_with_env_correct(factors, 2000, &nuc);
  EXPECT_EQ(nuc, 3200);
  reverse_calc_NUC_without_env_correct(factors, 3200, &nuc);
  EXPECT_EQ(nuc, 2000);
  recalc_NUC_with_env_correct(factors, 1000, &nuc);
  EXPECT_EQ(nuc, 16383);
}

TEST(EnvironmentFactor, ScenesOutOfRangeAreRefused) {
  const Words table = linearNucTable(), zeros(kNucTableSize);
  EnvFactor factor;
  // Each helper captures its scene and mode by value, because the refusals run only after the
  // helper has returned.
  const auto original = [&](EnvParam scene, int mode, const std::string& message) {
    return Refusal{
        [&, scene, mode] { return calculate_org_KE_and_BE_with_nuc_t(&scene, table.data(), mode, &factor); },
        "calculate_org_KE_and_BE_with_nuc_t] " + message};
  };
  const auto fine = [&](EnvParam scene, int mode, const std::string& message) {
    return Refusal{[&, scene, mode] { return calculate_new_KE_and_BE(&scene, &kLinearCurve, mode, &factor); },
                   "calculate_new_KE_and_BE] " + message};
  };
  const auto described = [&](env_correct_param scene, const std::string& message) {
    return Refusal{[&, scene] {
                     return calc_env_factor_with_dist_and_env_temp(&scene, zeros.data(), table.data(),
                                                                   &factor);
                   },
                   "calc_env_factor_with_dist_and_env_temp] " + message};
  };
  std::uint16_t nuc = 0;
  // The limits are tried just past their edges: 129 where 128 is a full 1, and 13969, which is
  // just above 873 K in sixteenths. An `ems` of 1e-6 is positive but comes to less than one unit
  // of 1/16384. The distance of 50 fails in the table lookup, while a distance of 1 reads a zero
  // from `zeros`.
  expectRefusals({
      original({129, 128, 300, 300}, kHighGain, "EMS is invalid"),
      original({128, 0, 300, 300}, kHighGain, "TAU is invalid"),
      original({128, 128, 431, 300}, kHighGain, "Ta or Tu is invalid in high gain mode"),
      original({128, 128, 300, 229}, kLowGain, "Ta or Tu is invalid in low gain mode"),
      fine({0, 1, 4800, 4800}, 2, "new EMS is invalid"),
      fine({1, 1, 4800, 13969}, kLowGain, "new Ta or Tu is invalid in low gain mode"),
      described({1, 1e-6F}, "new EMS is invalid"),
      described({50, 1}, "read_tau failed"),
      described({1, 1}, "new TAU is invalid"),
      {[&] { return reverse_calc_NUC_without_env_correct(&factor, 1, &nuc); },
       "reverse_calc_NUC_without_env_correct] data is invalid"},
  });
  // In mode 2 even 5000 K is accepted. With both factors at 1 the surroundings add nothing, so BE
  // is 0.
  const EnvParam hot{128, 128, 5000, 5000};
  EXPECT_EQ(calculate_KE_and_BE(&hot, &kLinearCurve, 2, &factor), 0);
  EXPECT_THAT(factor, FieldsAre(16383, 0));
}

TEST(Recalibration, TheSecondStageMeetsItsTargets) {
  const LinearMap sensor{64, -40960};  // x / 16 - 40.
  LinearMap second;
  double value = 0;
  EXPECT_EQ(single_point_recalibrate_KB(&sensor, 960, &second, 21.5), 0);
  // Lines are kept in units of 1/1024. The sensor gives 20 at 960, so reaching 21.5 needs a slope
  // of 1 and an offset of 1.5 x 1024 = 1536.
  EXPECT_THAT(second, FieldsAre(1024, 1536));

  const std::int32_t inputs[] = {960, 1600}, same[] = {5, 5};
  const double targets[] = {21, 71};
  EXPECT_EQ(double_point_recalibrate_KB(&sensor, inputs, targets, &second), 0);
  // The first stage gives 20 and 60, the targets are 21 and 71: the slope is 50 / 40 = 1.25 and
  // the offset 21 - 25 = -4.
  EXPECT_THAT(second, FieldsAre(1280, -4096));
  EXPECT_EQ(env_temp_calculate(&sensor, &second, 1600, &value), 0);
  EXPECT_EQ(value, 71);
  EXPECT_EQ(double_point_recalibrate_KB(&sensor, same, targets, &second), -1);
}

TEST(Recalibration, ALineJoinsThePlateaus) {
  const AddressPair whole{0, 6};
  AddressPair found{77, 88};
  EXPECT_EQ(find_start_and_end_addr(Words(7, 5).data(), &whole, 6, &found), 0);
  // A table without a slope is no error, but the pair stays as it was, so the return value alone
  // doesn't tell whether a line was found.
  EXPECT_THAT(found, FieldsAre(77, 88));
  EXPECT_EQ(find_start_and_end_addr(Words{5, 5, 6, 7, 8, 8, 8}.data(), &whole, 6, &found), 0);
  // The start is the first entry past the lower plateau, and the end is the first entry of the
  // upper one.
  EXPECT_THAT(found, FieldsAre(2, 4));

  // The reading at the end is (4 + 100 - 5 + 1) x 16384 / 8192 = 200, the slope -10 x 8192 / 2 / 16.
  kt_info info{8192, 5, 100};
  const std::uint32_t values[] = {20, 30};
  LinearMap line;
  EXPECT_EQ(calculate_Kn_and_Bn(&info, &found, values, &line), 0);
  // The first value belongs to the end address: at reading 200 the line gives 20480 / 1024 = 20.
  // The start address has reading 196, where it gives 30.
  EXPECT_THAT(line, FieldsAre(-2560, 20480 + 2560 * 200));
  const AddressPair empty{3, 3};
  EXPECT_EQ(calculate_Kn_and_Bn(&info, &empty, values, &line), -1);
  // `k0` divides when an address is turned into a reading, so zero is refused.
  info.k0 = 0;
  EXPECT_EQ(calculate_Kn_and_Bn(&info, &found, values, &line), -1);
}

}  // namespace
}  // namespace talov7::test
