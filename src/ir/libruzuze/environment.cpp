/*
 * Works out the gain KE and the offset BE that take a sensor's NUC value to the object's, and
 * applies them in either direction. The scene comes as fixed-point numbers in two scales or as
 * floats, and the NUC values of its two temperatures come from a curve or from a table. Each way
 * checks the scene first and ends in environmentFactor, and a failed check leaves the result
 * unwritten.
 */
#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"

namespace talov7::ruzuze {
namespace {

/// The fixed-point form of an `EnvParam`.
struct Form {
  const char* prefix;   ///< Of its messages.
  int fractionBits;     ///< Of emissivity and transmittance.
  int temperatureBits;  ///< Below the kelvin.
};

// An emissivity of 1 is 128 in the first form and 16384 in the second; 300 K is 300 in the first
// and 4800, in sixteenths, in the second.
constexpr Form kOriginalForm{"", 7, 0};
constexpr Form kNewForm{"new ", kQ14Bits, 4};

// Whole kelvins, shifted to the form's scale before use: 430 becomes 6880 in the new form.
constexpr std::uint32_t kColdestScene = 230;
constexpr std::uint32_t kHottestAtHighGain = 430;
constexpr std::uint32_t kHottestAtLowGain = 873;

// Zero has to fail for both fractions, since calculate_KE_and_BE divides by their product.
int checkScene(const char* function, const EnvParam& scene, const Form& form, int gainMode) {
  const std::uint32_t one = 1U << form.fractionBits;
  if (!within(scene.ems, 1, one)) return RUZUZE_FAIL_IN(function, "%sEMS is invalid", form.prefix);
  if (!within(scene.tau, 1, one)) return RUZUZE_FAIL_IN(function, "%sTAU is invalid", form.prefix);
  // Other gain modes set no limit to the temperatures, which then go on to the curve or the table
  // as they are.
  if (gainMode != kHighGain && gainMode != kLowGain) return kOk;

  const bool high = gainMode == kHighGain;
  const std::uint32_t coldest = kColdestScene << form.temperatureBits;
  const std::uint32_t hottest = (high ? kHottestAtHighGain : kHottestAtLowGain) << form.temperatureBits;
  if (within(scene.ta, coldest, hottest) && within(scene.tu, coldest, hottest)) return kOk;
  return RUZUZE_FAIL_IN(function, "%sTa or Tu is invalid in %s gain mode", form.prefix,
                        high ? "high" : "low");
}

/// The NUC curve in integers. The products wrap, since not every gain mode limits the temperature.
std::uint32_t nucOnCurve(const nuc_factor& factor, std::uint64_t temperature, int temperatureBits) {
  // The product is unsigned and is read as signed before the shift, so that a negative factor
  // keeps its sign.
  const std::uint64_t linear = static_cast<std::int64_t>(temperature * factor.c1) >> temperatureBits;
  // The square carries the scale twice and is shifted twice as far: 4800 * 4800 >> 8 is 90000, or
  // 300 * 300.
  const std::uint64_t square =
      static_cast<std::int64_t>(temperature * temperature * factor.c2) >> 2 * temperatureBits;
  // Half a unit is added before the shift, so the rise is rounded and not cut.
  const std::int64_t rise =
      static_cast<std::int64_t>(linear + square + (1U << (kCurveBits - 1))) >> kCurveBits;
  return std::clamp<std::int64_t>(factor.c0 + rise, 0, kMaxY14);
}

int factorByCurve(const char* function, const Form& form, const EnvParam* scene, const nuc_factor* factor,
                  int gainMode, EnvFactor* result) {
  if (scene == nullptr) return RUZUZE_FAIL_IN(function, "data is NULL");
  if (factor == nullptr) return RUZUZE_FAIL_IN(function, "nuc_factor is NULL");
  if (result == nullptr) return RUZUZE_FAIL_IN(function, "env_factor is NULL");
  if (checkScene(function, *scene, form, gainMode) != kOk) return kInvalid;
  *result = environmentFactor(scene->ems, scene->tau, form.fractionBits,
                              nucOnCurve(*factor, scene->ta, form.temperatureBits),
                              nucOnCurve(*factor, scene->tu, form.temperatureBits));
  return kOk;
}

int factorByTable(const char* function, const Form& form, const EnvParam* scene,
                  const std::uint16_t* nucTable, int gainMode, EnvFactor* result) {
  if (scene == nullptr || nucTable == nullptr || result == nullptr) {
    return RUZUZE_FAIL_IN(function, " env_param or nuc_table or env_factor is invalid");
  }
  if (checkScene(function, *scene, form, gainMode) != kOk) return kInvalid;
  const auto lookUp = [&](std::uint32_t temperature, std::uint16_t* nuc) {
    // The table is read at whole kelvins, so the fraction is dropped: 4808, or 300.5 K, is looked
    // up as 300 K.
    const std::uint32_t kelvin = temperature >> form.temperatureBits;
    return reverse_calc_NUC_with_nuc_t(nucTable, nuc, static_cast<float>(kelvin - kZeroCelsius));
  };
  std::uint16_t atmosphere = 0, reflected = 0;
  if (lookUp(scene->ta, &atmosphere) != kOk || lookUp(scene->tu, &reflected) != kOk) {
    return RUZUZE_FAIL_IN(function, "reverse calculate NUC value failed");
  }
  *result = environmentFactor(scene->ems, scene->tau, form.fractionBits, atmosphere, reflected);
  return kOk;
}

}  // namespace

int calculate_KE_and_BE(const EnvParam* scene, const nuc_factor* factor, int gain_mode, EnvFactor* result) {
  // The shared path has to run first: it refuses a zero ems or tau before the division below, and
  // it writes a KE that is then replaced, while its BE stays. With ems 128 and tau 64, KE becomes
  // 16383 * 16384 / 8192 = 32766.
  if (factorByCurve(__func__, kOriginalForm, scene, factor, gain_mode, result) != kOk) return kInvalid;
  // This form alone takes 16383 for a gain of 1.
  result->KE = kMaxY14 * kQ14One / (scene->ems * scene->tau);
  return kOk;
}

int calculate_new_KE_and_BE(const EnvParam* scene, const nuc_factor* factor, int gain_mode,
                            EnvFactor* result) {
  return factorByCurve(__func__, kNewForm, scene, factor, gain_mode, result);
}

int calculate_org_KE_and_BE_with_nuc_t(const EnvParam* scene, const std::uint16_t* nuc_table, int gain_mode,
                                       EnvFactor* result) {
  return factorByTable(__func__, kOriginalForm, scene, nuc_table, gain_mode, result);
}

int calculate_new_KE_and_BE_with_nuc_t(const EnvParam* scene, const std::uint16_t* nuc_table, int gain_mode,
                                       EnvFactor* result) {
  return factorByTable(__func__, kNewForm, scene, nuc_table, gain_mode, result);
}

int calc_env_factor_with_dist_and_env_temp(const env_correct_param* scene, const std::uint16_t* tau_table,
                                           const std::uint16_t* nuc_table, EnvFactor* result) {
  if (scene == nullptr || tau_table == nullptr || nuc_table == nullptr || result == nullptr) {
    return RUZUZE_FAIL("input param is invalid");
  }
  // The lower limit makes the quantized value at least 1. Fractions are cut: 0.95 * 16384 =
  // 15564.8 gives 15564.
  if (!within(scene->ems, 1.0 / kQ14One, 1)) return RUZUZE_FAIL("new EMS is invalid");
  const int ems = static_cast<int>(scene->ems * kQ14One);
  RUZUZE_DEBUG("quant_ems=%d", ems);
  RUZUZE_DEBUG("hum=%f,ta=%f,dist=%f", scene->hum, scene->ta, scene->dist);

  std::uint16_t tau = 0;
  if (read_tau(tau_table, &tau, scene->hum, scene->ta, scene->dist) != kOk) {
    return RUZUZE_FAIL("read_tau failed");
  }
  if (tau == 0) return RUZUZE_FAIL("new TAU is invalid");
  std::uint16_t atmosphere = 0, reflected = 0;
  // These temperatures are in degrees Celsius, as the table search expects, unlike the kelvins of
  // an EnvParam.
  if (reverse_calc_NUC_with_nuc_t(nuc_table, &atmosphere, scene->ta) != kOk ||
      reverse_calc_NUC_with_nuc_t(nuc_table, &reflected, scene->tu) != kOk) {
    return RUZUZE_FAIL("reverse_calc_NUC_with_nuc_t failed");
  }
  *result = environmentFactor(ems, tau, kQ14Bits, atmosphere, reflected);
  return kOk;
}

// With KE 32768, a gain of 2, and BE 3000, a sensor value of 5000 gives 10000 - 3000 = 7000.
int recalc_NUC_with_env_correct(const EnvFactor* factor, std::uint32_t sensor_nuc,
                                std::uint16_t* object_nuc) {
  if (factor == nullptr) return RUZUZE_FAIL("env_factor is NULL");
  if (object_nuc == nullptr) return RUZUZE_FAIL("data is NULL");
  *object_nuc = saturatedNuc(((factor->KE * sensor_nuc) >> kQ14Bits) - factor->BE);
  return kOk;
}

// Solves the same line for the sensor value: (3000 + 7000) * 16384 / 32768 = 5000. A KE of 0 has
// no inverse and fails.
int reverse_calc_NUC_without_env_correct(const EnvFactor* factor, std::uint32_t object_nuc,
                                         std::uint16_t* sensor_nuc) {
  if (factor == nullptr) return RUZUZE_FAIL("env_factor is NULL");
  if (sensor_nuc == nullptr) return RUZUZE_FAIL("data is NULL");
  if (factor->KE == 0) return RUZUZE_FAIL("data is invalid");
  *sensor_nuc = saturatedNuc((factor->BE + object_nuc) * kQ14One / factor->KE);
  return kOk;
}

}  // namespace talov7::ruzuze
