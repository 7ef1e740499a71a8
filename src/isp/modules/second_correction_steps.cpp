// The two versions of the second correction. The formulas are the temperature library's; the checks and the
// lines are the module's own.

#include "ir/libruzuze/tau_grid.hpp"
#include "isp/modules/radiometry.hpp"
#include "isp/modules/second_correction.hpp"

namespace talov7::isp {
namespace {

using Params0 = second_correction_v0_priv_handle_t;
using Params1 = second_correction_priv_handle_t;
using ir::within;
using ruzuze::GridPlace;
using ruzuze::TauGrid;
constexpr const Module& kModule = kSecondCorrection;

// Builds the factor for one set of conditions. It serves both directions:
// reverse_calc_env_nuc_with_temp passes the conditions that the map already contains, version 0's
// single_point_correct the new ones. The checks come first, so factor is written only on success.
int calculate_ke_and_be(const std::uint16_t* table, const env_param_t& env, EnvFactor& factor) {
  kModule.debug("ems = %d", env.ems);
  kModule.debug("tau = %d", env.tau);
  if (!within(env.ems, 1, kQ14One)) return fail("new EMS is invalid");
  if (!within(env.tau, 1, kQ14One)) return fail("new TAU is invalid");
  const std::optional<Surroundings> nuc = surroundingsOf(env, table);
  if (!nuc) return kFailed;
  factor = ruzuze::environmentFactor(env.ems, env.tau, kQ14Bits, nuc->atmosphere, nuc->reflected);
  return kOk;
}

/// The signal that the sensor gave for a temperature of the map, which has been corrected for `env`. Each
/// version's correction has its own name for this step, which the lines give as `step`.
int reverse_calc_env_nuc_with_temp(const std::uint16_t* table, const env_param_t& env, float celsius,
                                   Y14& signal, const char* step) {
  std::uint16_t nuc = 0;
  if (reverse_calc_nuc_with_nuc_t(table, &nuc, celsius) != kOk) return kFailed;
  kModule.debug({"real_temp = %f", step}, celsius);
  kModule.debug({"nuc_value = %d", step}, nuc);
  // Holds a result only after calculate_ke_and_be has succeeded, so the test below has to look at
  // KE last.
  EnvFactor factor;
  // With next to no emissivity and transmittance, KE can wrap to 0.
  if (calculate_ke_and_be(table, env, factor) != kOk || factor.KE == 0) return kFailed;
  kModule.debug({"org_KE = %d", step}, factor.KE);
  kModule.debug({"org_BE = %d", step}, factor.BE);
  // Solves nuc + BE = KE * signal for the signal, with KE in units of 1 / kQ14One and half a unit
  // taken off for rounding. The sum is widened first, so that the product cannot overflow 32 bits.
  // With KE at half of kQ14One, BE 0 and nuc 100, the quotient is (100 - 0.5) / 0.5 = 199.
  const std::int64_t scaled = (std::int64_t{factor.BE} + nuc) * kQ14One - kQ14One / 2;
  signal = clampY14(scaled / factor.KE);
  kModule.debug({"env_nuc = %d", step}, signal);
  return kOk;
}

float temperatureOf(const std::uint16_t* table, Y14 nuc) {
  return static_cast<float>(toCelsius(table[nucTableIndex(nuc)]));
}

// Version 0.

constexpr std::size_t kAmbientRows = 14;
// Together the two lengths fix the layout of the table: one humidity bin takes 14 * 64 = 896
// entries, row after row. read_tau builds its spans with them unchecked, so temp_table must hold
// 14 entries and dist_table 64.
constexpr std::size_t kDistanceColumns = 64;

std::size_t ambientRow(std::span<const double> list, float celsius) {
  constexpr float kColdest = -5;
  constexpr float kWarmest = 55;
  // The last row repeats the warmest temperature, and is read for nothing else.
  if (std::abs(list.back() - celsius) < ruzuze::kGridTolerance) return kAmbientRows - 1;
  // Outside the range the nearest real row is taken: -10 gives row 0, 60 gives row 12.
  if (celsius < kColdest) return 0;
  if (celsius > kWarmest) return kAmbientRows - 2;
  // The search leaves out the repeated last row. A cell between rows 12 and 13 would have no
  // height, and interpolating in it would divide by zero.
  return ruzuze::bracket(list.first(kAmbientRows - 1), celsius);
}

/// Shows the four entries around a place inside the grid, and their weights.
void showCorners(const TauGrid& grid, std::size_t binStart, GridPlace ambient, GridPlace distance) {
  constexpr const char* kStep = "read_tau";  // Whose lines these are.
  // In the last column there is no right neighbour, and the two-entry span below would run past
  // the axis.
  if (!kModule.logs() || distance.index + 1 == kDistanceColumns) return;
  const std::span rows = grid.temperatures.subspan(ambient.index, 2);
  const std::span columns = grid.distances.subspan(distance.index, 2);
  const double area = std::abs((rows[1] - rows[0]) * (columns[1] - columns[0]));
  printDebug({"den = %lf", kStep}, area);
  for (int corner = 0; corner < 4; ++corner) {
    const std::size_t down = corner / 2;
    const std::size_t right = corner % 2;
    const std::size_t entry = (ambient.index + down) * kDistanceColumns + distance.index + right;
    // A corner weighs as much as the part of the cell that lies opposite to it, hence the 1 - down
    // and 1 - right. For rows 10 and 20, columns 1 and 2, and a place at 12 and 1.25, corner 0
    // gets (20 - 12) * (2 - 1.25) / 10 = 0.6; the others get 0.2, 0.15 and 0.05, which adds up to
    // 1.
    const double opposite = (rows[1 - down] - ambient.value) * (columns[1 - right] - distance.value);
    // The line counts from the start of the whole table, while grid.entries starts at the humidity
    // bin.
    printDebug({"index%d = %d", kStep}, corner + 1, static_cast<int>(binStart + entry));
    printDebug({"tau%d = %d", kStep}, corner + 1, grid.entries[entry]);
    printDebug({"f%d = %lf", kStep}, corner + 1, std::abs(opposite) / area);
  }
}

int read_tau(const Params0& params, std::uint16_t& tau) {
  constexpr float kNearest = 0.25F;
  constexpr float kFarthest = 50;
  if (params.correct_table == nullptr) return fail("correct table is NULL");
  if (params.dist_table == nullptr || params.temp_table == nullptr) return fail("data is NULL");
  // Has to precede humidityBin, whose result becomes an offset into the table.
  if (!within(params.hum, 0, 1)) return fail("humidity is invalid");

  const std::size_t bin = ruzuze::humidityBin(params.hum);
  kModule.debug("hum_index = %d", static_cast<int>(bin));
  // Bin 2, for example, starts at entry 2 * 14 * 64 = 1792.
  const std::size_t binStart = bin * kAmbientRows * kDistanceColumns;
  const TauGrid grid = {params.correct_table + binStart,
                        {params.temp_table, kAmbientRows},
                        {params.dist_table, kDistanceColumns}};
  const GridPlace ambient = {ambientRow(grid.temperatures, params.ta), params.ta};
  kModule.debug("t_env_index = %d", static_cast<int>(ambient.index));
  // Shorter distances are read as 0.25, but 50 and above are refused. The negated comparison also
  // refuses a NaN, which std::max hands through when it is the first argument.
  const float metres = std::max(params.dist, kNearest);
  if (!(metres < kFarthest)) return fail("dist is invalid");
  const GridPlace distance = {ruzuze::bracket(grid.distances, metres), metres};
  kModule.debug("dist_index = %d", static_cast<int>(distance.index));

  // Only rows 1 to 11 are interpolated with the row below them. Rows 0, 12 and 13 are read along
  // the distance alone, so an ambient temperature between the first two rows has no influence
  // within that cell.
  const bool innerRow = ambient.index > 0 && ambient.index < kAmbientRows - 2;
  if (innerRow) showCorners(grid, binStart, ambient, distance);
  tau =
      innerRow ? grid.between(ambient, distance, ruzuze::kRoundDown) : grid.alongRow(ambient.index, distance);
  kModule.debug("tau = %d", tau);
  return kOk;
}

int calculate_tau_according_correct_table(const Params0& params, std::uint16_t& tau) {
  kModule.debug("hum = %f", params.hum);
  kModule.debug("env_t = %f", params.ta);
  kModule.debug("dist = %f", params.dist);
  return read_tau(params, tau) == kOk ? kOk : fail("read_tau failed");
}

// Applies the new conditions to the signal that the sensor gave. The work is done on signals, and
// only the last step looks up a temperature, through the same nuc_table that led from the map's
// temperature to the signal.
int single_point_correct(const Params0& params, std::uint16_t tau, Y14 signal, float& result) {
  const auto sixteenths = [](float celsius) {
    return truncateTo<std::int32_t>((celsius + kZeroCelsius) * kStepsPerKelvin);
  };
  // Filled by position, so the order must stay ems, tau, ta, tu. An emissivity below 1 / kQ14One
  // truncates to 0, which calculate_ke_and_be then refuses.
  const env_param_t target = {truncateTo<std::uint32_t>(params.ems * kQ14One), tau, sixteenths(params.ta),
                              sixteenths(params.tu)};
  kModule.debug("dst_ems = %d", target.ems);
  kModule.debug("dst_ta = %d", target.ta);
  kModule.debug("dst_tau = %d", target.tau);
  kModule.debug("dst_tu = %d", target.tu);
  EnvFactor factor;
  if (calculate_ke_and_be(params.nuc_table, target, factor) != kOk) return fail("calculate_ke_and_be failed");
  kModule.debug("dst_KE = %d", factor.KE);
  kModule.debug("dst_BE = %d", factor.BE);
  result = temperatureOf(params.nuc_table, removeEnvironment(signal, factor));
  return kOk;
}

// Version 1.

GridPlace placeOn(std::span<const double> axis, float value) {
  // A value off the axis is only logged and still gets a place. The axis end itself already counts
  // as too long.
  if (axis.front() > value)
    kModule.debug({"dist is too short", "read_compatible_tau_with_target_temp_and_dist"});
  if (axis.back() <= value)
    kModule.debug({"dist is too long", "read_compatible_tau_with_target_temp_and_dist"});
  return {ruzuze::bracket(axis, value), value};
}

std::uint16_t read_compatible_tau_with_target_temp_and_dist(const std::uint16_t* words, float celsius,
                                                            float metres) {
  // A grid of the third generation would not fit into the module's table.
  const ruzuze::CorrectTable table(words);
  const int generation = std::min(table.generation(), 2);
  kModule.debug("use %s correct table", generation == 1 ? "old" : "new");
  const TauGrid grid = table.grid(generation);
  // This axis is in kelvin, whereas the callers pass Celsius; the distance needs no conversion.
  const GridPlace target = placeOn(grid.temperatures, ruzuze::toKelvin(celsius));
  kModule.debug("target_temp index=%d", static_cast<int>(target.index));
  const GridPlace distance = placeOn(grid.distances, metres);
  kModule.debug("dist index=%d", static_cast<int>(distance.index));
  return grid.atTarget(target, distance);
}

// Both passes of version 1 go through here. The check comes before Radiation is built, and result
// stays untouched when it fails.
int temp_correct(std::uint16_t tau, const Params1& params, float measured, float& result) {
  if (!ruzuze::seesObject(tau, params.ems)) {
    fail("ems=%f\n", params.ems);
    fail("tau=%d\n", tau);
    return fail("data is invalid");
  }
  result = ruzuze::Radiation(tau, params.ems, params.ta).objectTemp(measured);
  return kOk;
}

/// Takes a tabulated transmittance to the humidity of the day.
std::uint16_t recalc_tau(std::uint16_t tau, const Params1& params, float targetCelsius) {
  const float pressure = ruzuze::vapourPressure(params.hum, params.ta);
  kModule.debug("calculate vapor pressure=%f", pressure);
  // The coefficient would drop from about -0.32 to 0 at the hottest target of the tables, and a map that
  // warms past it would then read hundreds of degrees colder. It keeps its value there from there up, so
  // that a warmer map never reads colder: here, unlike in the temperature library, it does not fall to 0.
  const float coefficient =
      ruzuze::humidityCoefficient(ruzuze::toKelvin(targetCelsius), ruzuze::AboveHottest::held);
  kModule.debug("calculate  coef=%f", coefficient);
  // The pressure enters as a whole number: 12.7 counts as 12. The scaled transmittance is cut off
  // as well, so a factor of 0.9 turns 10001 into 9000.
  const double factor = ruzuze::humidityFactor(truncateTo<std::uint32_t>(pressure), params.dist, coefficient);
  kModule.debug("coef=%f", factor);
  return truncateTo<std::uint32_t>(factor * tau);
}

// Corrects in two passes, since the table needs the target's temperature, which is also what is
// being sought. The first pass looks it up with the measured temperature, the second with the
// estimate from the first. Humidity changes the transmittance only in the second pass.
int single_point_correct(const Params1& params, float measured, float& result) {
  if (params.correct_table == nullptr) {
    return fail("env_correct_param or correct_table or new_temp is invalid");
  }
  if (!within(params.ems, 0, 1)) return fail("ems is out of range");
  if (!within(params.hum, 0, 1)) return fail("hum is out of range");
  kModule.debug("tu does not affect the correction result");

  // The transmittance depends on the target's temperature, so a first pass estimates that.
  std::uint16_t tau =
      read_compatible_tau_with_target_temp_and_dist(params.correct_table, measured, params.dist);
  kModule.debug("first read  tau=%d", tau);
  float estimate = 0;
  if (temp_correct(tau, params, measured, estimate) != kOk) return fail("temp_correct failed");
  kModule.debug("first correct temp=%f", estimate);

  tau = read_compatible_tau_with_target_temp_and_dist(params.correct_table, estimate, params.dist);
  kModule.debug("second read  tau=%d", tau);
  tau = recalc_tau(tau, params, estimate);
  kModule.debug("calculate  tau3=%d", tau);
  // Starts again from measured, not from estimate: the first pass serves only to find a better
  // transmittance, and correcting its result would apply the correction twice.
  if (temp_correct(tau, params, measured, result) != kOk) return fail("second temp correct failed");
  kModule.debug("second correct temp=%f", result);
  return kOk;
}

}  // namespace

/// What the lines of a correction name: the module's process function, which runs it.
constexpr const char* kProcess = "second_correction_process";

// Version 0 reads the new transmittance, recovers the sensor's signal and then corrects that
// signal. result is written in the last step, so a failure on the way leaves it as it was.
int correctTemperature(const Params0& params, float celsius, float& result) {
  std::uint16_t tau = 0;
  if (calculate_tau_according_correct_table(params, tau) != kOk) {
    return fail({"calculate_tau_according_correct_table failed", kProcess});
  }
  Y14 signal = 0;
  // The step names in the lines count from 1: v1 stands for version 0 here, and v2 for version 1
  // below.
  if (reverse_calc_env_nuc_with_temp(params.nuc_table, params.env_param, celsius, signal,
                                     "second_cor_v1_reverse_calc_env_nuc_with_temp") != kOk) {
    return fail({"second_cor_v1_reverse_calc_env_nuc_with_temp failed", kProcess});
  }
  if (single_point_correct(params, tau, signal, result) != kOk)
    return fail({"single_point_correct failed", kProcess});
  kModule.debug({"dst_temp = %f", kProcess}, result);
  return kOk;
}

int correctTemperature(const Params1& params, float celsius, float& result) {
  Y14 signal = 0;
  if (reverse_calc_env_nuc_with_temp(params.nuc_table, params.env_param, celsius, signal,
                                     "second_cor_v2_reverse_calc_env_nuc_with_temp") != kOk) {
    return fail({"second_cor_v2_reverse_calc_env_nuc_with_temp failed", kProcess});
  }
  // Version 1 goes on with temperatures instead of signals. This is the one that the bare signal
  // stands for, before any emissivity or transmittance is taken into account.
  const float intermediate = temperatureOf(params.nuc_table, signal);
  kModule.debug({"intermediate_temp = %f", kProcess}, intermediate);
  if (single_point_correct(params, intermediate, result) != kOk)
    return fail({"single_point_correct failed", kProcess});
  kModule.debug({"dst_temp = %f", kProcess}, result);
  return kOk;
}

}  // namespace talov7::isp
