// Absurd numbers may give absurd results, but no overrun, overflow or division by zero: the sanitisers judge.

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

using namespace ruzuze;
using namespace vadozaess;

// Calls `use` with every ordered triple of the values, repeats included, so n values make n³
// calls: 729 for the nine floats below and 125 for the five integers. The repeats count too: equal
// arguments are what give an interpolation segment no width or a line no run.
template <typename T, typename Use>
void forEachTriple(std::initializer_list<T> values, Use use) {
  for (const T a : values) {
    for (const T b : values) {
      for (const T c : values) use(a, b, c);
    }
  }
}

TEST(Extremes, FloatsOfEveryKind) {
  const Words frame = noise(12, 0, 65535), nucTable = linearNucTable();
  Words taus = noise(kTauTableSize, 0, 65535), out(12);
  Words thirdGeneration = noise(128 + 45 * 88, 1, 65535);
  std::fill_n(thirdGeneration.begin(), 4, 0xFFFF);
  const nuc_factor curve{INT32_MAX, INT32_MIN, INT32_MAX};

  forEachTriple(
      {kNan, kInfinity, -kInfinity, 3e38F, -243.5F, 0.0F, 1e-40F, 0.9F, 49.9999F},
      [&](float a, float b, float c) {
        float real = 0;
        EnvFactor factor;
        // Between them the two scenes put the odd values into all five fields. The first keeps
        // `ems` and `hum` ordinary, so a strange distance or temperature is tried without a
        // strange value in those two.
        for (const env_correct_param scene : {env_correct_param{a, 0.9F, 0.5F, b, c}, {1, a, b, c, c}}) {
          enhance_distance_temp_correct(&scene, taus.data(), 0, c, &real);
          enhance_distance_temp_correct(&scene, thirdGeneration.data(), 0, c, &real);
          calc_env_factor_with_dist_and_env_temp(&scene, taus.data(), nucTable.data(), &factor);
        }
        reverse_temp_correct(UINT32_MAX, &real, a, b, c);
        recalc_tau(UINT32_MAX, 0, out.data(), a, b);
        read_tau_with_target_temp_and_dist(taus.data(), out.data(), a, b);
        // `taus` is shared by all triples, so whatever is stored here is what later triples read.
        write_tau(taus.data(), 1, a, b, c);
        write_tau_with_target_temp_and_dist(taus.data(), 1, a, b);
        calculate_nuc_with_nuc_factor(&curve, out.data(), a);
        reverse_calc_NUC_with_env_correct(&curve, out.data(), a);
        select_pixel(INT32_MIN, INT32_MAX, 5, a);

        // The same array serves as both axes. When a equals b the segment has no width, and
        // dividing by it must be avoided.
        const float xs[] = {a, b};
        const InterpTable table{xs, xs, 2};
        LinearInterp(&table, &real, c);
        const double targets[] = {a, b};
        // The distance between these inputs is 2147483655, which no longer fits in 32 signed bits.
        const std::int32_t inputs[] = {INT32_MIN, 7};
        LinearMap map{INT32_MAX, INT32_MAX};
        // `map` is both the first stage and the result, so the sensor's line must be read before
        // the output is written. The next call starts from whatever this one leaves.
        double_point_recalibrate_KB(&map, inputs, targets, &map);
        single_point_recalibrate_KB(&map, INT32_MAX, &map, c);

        const y14_enhance_param enhancement{{a, b, c, a, UINT32_MAX, 0, b, {1, 0, 65535}},
                                            {{a, b, c}, {INT32_MIN, 9, 0, INT32_MAX}}};
        EXPECT_THAT(y14_image_enhance(frame.data(), {4, 3}, &enhancement, out.data()), testing::AnyOf(0, -4));
        gaussian_filter(frame.data(), {4, 3}, 5, out.data(), a);
      });
}

TEST(Extremes, IntegersAtTheirLimits) {
  const Words frame(12, 1), kt(kDriftTableSize, 65535);
  const std::vector<std::int16_t> bt(kDriftTableSize, INT16_MIN);
  Words out(kNucTableSize);

  forEachTriple({INT32_MIN, -1, 0, 1, INT32_MAX}, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    const nuc_factor curve{a, b, c};
    for (const auto generate : {generate_high_gain_nuc_t, generate_low_gain_nuc_t}) {
      // Clearing first gives the count below its meaning: a zero left over would be an entry that
      // was never written.
      out.assign(kNucTableSize, 0);
      EXPECT_EQ(generate(&curve, out.data()), 0);
      EXPECT_EQ(std::count(out.begin(), out.end(), 0), 0);
    }
    // The cast turns -1 into 4294967295 and INT32_MIN into 2147483648, the far end of the unsigned
    // fields.
    const std::uint32_t words[] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
    const EnvParam scene{1, 1, words[0], words[1]};
    EnvFactor factor;
    // Mode 2 is neither gain mode, so their temperature limits don't stop these values before the
    // arithmetic.
    calculate_KE_and_BE(&scene, &curve, 2, &factor);
    calculate_new_KE_and_BE(&scene, &curve, 2, &factor);
    calculate_tau(a, b, c, a);

    // Keeps the upper half, so the 32-bit limits become the 16-bit ones: INT32_MIN gives -32768,
    // INT32_MAX gives 32767, -1 stays -1, and 0 and 1 both give 0.
    const auto top = [](std::int32_t value) { return static_cast<std::int16_t>(value >> 16); };
    const kt_info info{top(c), top(a), top(b)};
    // The end lies before the start, so an unsigned difference would wrap.
    const AddressPair addresses{65535, 65534};
    LinearMap line;
    calculate_Kn_and_Bn(&info, &addresses, words, &line);
    const ktbt_param drift{top(a), top(b), 0, kt.data(), bt.data(), 65535};
    ktbt_correct_process(&drift, c, out.data());
    reverse_ktbt_correct(&drift, kt.data(), bt.data(), 0, c, a, out.data());

    TempStatistics statistics;
    PixelPoint points[3];
    // When a equals c the two points share a column, and the slope has no run to divide by.
    get_point_set(a, b, 3, points, get_slope({a, b}, {c, a}));
    get_point_num({a, b}, {c, a});
    get_pixel_slope_neighb_array(frame.data(), points, {4, 3}, c, 1, 3, out.data());
    get_rect_temp(frame.data(), {4, 3}, {a, b}, {c, c}, &statistics);
    get_slope_line_temp(frame.data(), {4, 3}, {a, b}, {c, c}, &statistics);
    snr_one_pixel_process(frame.data(), {4, 3}, a, b);
  });
}

TEST(Extremes, AMissingOutputIsRefused) {
  const Words words = linearNucTable();
  const std::uint16_t* in = words.data();
  const Resolution size{4, 3};
  const nuc_factor curve;
  const EnvParam scene{1, 1, 300, 300};
  const env_correct_param described{1, 1};
  // A gain of 1, counted in 1/16384, and no offset.
  const EnvFactor factor{16384, 0};
  // The calls run while the array is being filled, so a null pointer that was dereferenced would
  // stop the test here and not at the check.
  const int codes[] = {
      y14_image_extract_detail(in, size, nullptr),
      get_slope_line_temp(in, size, {0, 0}, {2, 2}, nullptr),
      get_NUC_value(in, size, {0, 0}, nullptr),
      calculate_vapor_pressure(nullptr, 0.5F, 20),
      remap_temp(in, 0, nullptr),
      reverse_calc_NUC_with_env_correct(&curve, nullptr, 300),
      calculate_KE_and_BE(&scene, &curve, kHighGain, nullptr),
      calc_env_factor_with_dist_and_env_temp(&described, in, in, nullptr),
      recalc_NUC_with_env_correct(&factor, 0, nullptr),
      reverse_calc_NUC_without_env_correct(&factor, 0, nullptr),
      hotmode_reverse(in, 1, nullptr),
  };
  EXPECT_THAT(codes, testing::Each(-1));
}

}  // namespace
}  // namespace talov7::test
