/*
 * Checks the arguments of the temperature corrections, reports failures and leaves the arithmetic
 * to the header. The single steps can be called alone. The last function runs the whole chain: it
 * reads emissivity and transmittance from the table, estimates the object's temperature, reads the
 * transmittance again for that estimate, adjusts it for humidity and corrects once more. A
 * transmittance of 16384 stands for 1.
 */
#include "ir/libruzuze/radiometry.hpp"

#include "ir/libruzuze/library.hpp"

namespace talov7::ruzuze {

// Takes the surroundings' part off the measured radiation and divides by the object's share, so a
// zero tau or a tiny ems is refused. With tau 8192 and ems 1 the share is one half, and the fourth
// power of the result in kelvin is twice the measured one less the ambient one.
int temp_correct(std::uint32_t tau, float* object_temp, float ems, float ambient_temp, float measured_temp) {
  if (object_temp == nullptr || !seesObject(tau, ems)) {
    RUZUZE_ERROR("ems=%f\n", ems);
    RUZUZE_ERROR("tau=%d\n", static_cast<int>(tau));
    return RUZUZE_FAIL("data is invalid");
  }
  *object_temp = Radiation(tau, ems, ambient_temp).objectTemp(measured_temp);
  return kOk;
}

int reverse_temp_correct(std::uint32_t tau, float* measured_temp, float ems, float ambient_temp,
                         float object_temp) {
  if (measured_temp == nullptr || !seesObject(tau, ems)) return RUZUZE_FAIL("data is invalid");
  *measured_temp = Radiation(tau, ems, ambient_temp).measuredTemp(object_temp);
  return kOk;
}

int calculate_vapor_pressure(float* pressure, float humidity, float ambient_temp) {
  if (pressure == nullptr || !within(humidity, 0, 1)) return RUZUZE_FAIL("x is invalid");
  *pressure = vapourPressure(humidity, ambient_temp);
  return kOk;
}

int calculate_coef(float* coef, float kelvin) {
  if (coef == nullptr) return RUZUZE_FAIL("coef is invalid");
  *coef = humidityCoefficient(kelvin);
  return kOk;
}

int recalc_tau(std::uint32_t tau, std::uint32_t pressure, std::uint16_t* new_tau, float distance,
               float coef) {
  if (new_tau == nullptr) return RUZUZE_FAIL("new_tau is invalid");
  // The factor is 1 at a pressure of 1425 and at distances up to 1. Pressure 2850, distance 4 and
  // coef -0.04 give 2^-0.08, about 0.946, so a tau of 16000 becomes about 15137.
  const double factor = humidityFactor(pressure, distance, coef);
  RUZUZE_DEBUG("coef=%f", factor);
  *new_tau = truncated<std::uint32_t>(factor * tau);
  return kOk;
}

int enhance_distance_temp_correct(const env_correct_param* param, const std::uint16_t* correct_table,
                                  std::uint32_t /*table_len*/, float org_temp, float* new_temp) {
  if (param == nullptr || correct_table == nullptr || new_temp == nullptr) {
    return RUZUZE_FAIL("env_correct_param or correct_table or new_temp is invalid");
  }
  if (!within(param->ems, 0, 1)) return RUZUZE_FAIL("ems is out of range");
  if (!within(param->hum, 0, 1)) return RUZUZE_FAIL("hum is out of range");
  RUZUZE_DEBUG("tu does not affect the correction result");

  float ems = 0;
  if (read_compatible_ems_with_target_temp_and_org_ems(correct_table, &ems, org_temp, param->ems) != kOk) {
    return RUZUZE_FAIL("read_compatible_ems_with_target_temp_and_org_ems failed");
  }
  RUZUZE_DEBUG("corrected ems = %f", ems);

  // The transmittance depends on the object's temperature, so a first pass estimates that.
  std::uint16_t tau = 0;
  if (read_compatible_tau_with_target_temp_and_dist(correct_table, &tau, org_temp, param->dist) != kOk) {
    return RUZUZE_FAIL("read_compatible_tau_with_target_temp_and_dist first failed");
  }
  RUZUZE_DEBUG("first read  tau=%d", tau);
  float estimate = 0;
  if (temp_correct(tau, &estimate, ems, param->ta, org_temp) != kOk) {
    return RUZUZE_FAIL("temp_correct failed");
  }
  RUZUZE_DEBUG("first correct temp=%f", estimate);
  if (read_compatible_tau_with_target_temp_and_dist(correct_table, &tau, estimate, param->dist) != kOk) {
    return RUZUZE_FAIL("read_compatible_tau_with_target_temp_and_dist second failed");
  }
  RUZUZE_DEBUG("second read  tau=%d", tau);

  const float pressure = vapourPressure(param->hum, param->ta);
  RUZUZE_DEBUG("calculate vapor pressure=%f", pressure);
  // An estimate below about 0 or above about 1000 degrees Celsius gives 0, which leaves tau as
  // read.
  const float coefficient = humidityCoefficient(toKelvin(estimate));
  RUZUZE_DEBUG("calculate  coef=%f", coefficient);
  const double factor = humidityFactor(truncated<std::uint32_t>(pressure), param->dist, coefficient);
  RUZUZE_DEBUG("coef=%f", factor);
  const auto humidTau = truncated<std::int32_t>(factor * tau);
  RUZUZE_DEBUG("calculate  tau3=%d", humidTau);

  // Starts again from the measured `org_temp`, since correcting the estimate would take the
  // surroundings out twice. `new_temp` is written only here, so a failure leaves it as it was.
  if (temp_correct(humidTau, new_temp, ems, param->ta, org_temp) != kOk) {
    return RUZUZE_FAIL("second temp correct failed");
  }
  RUZUZE_DEBUG("second correct temp=%f", *new_temp);
  return kOk;
}

}  // namespace talov7::ruzuze
