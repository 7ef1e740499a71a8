/*
 * Converts temperatures between Celsius, kelvin and the unit chosen in the settings, and passes
 * changes of settings on to observers and the camera. The conversions read the unit at each call,
 * so a change takes effect at once. They go through Celsius whenever Fahrenheit is involved, and a
 * value already in the wanted unit is returned untouched.
 */
#include <cmath>

#include "talov7/camera/camera.hpp"
#include "talov7/client/setting_facade.hpp"

namespace talov7 {
namespace {

constexpr double kZeroCelsius = 273.15;
constexpr double kFahrenheitPerKelvin = 1.8;
constexpr float kFreezingFahrenheit = 32;

double toFahrenheit(double celsius) {
  // Multiplies and adds with a single rounding; 100 degrees Celsius give 212.
  return std::fma(celsius, kFahrenheitPerKelvin, kFreezingFahrenheit);
}

double fromFahrenheit(float fahrenheit) {
  return (fahrenheit - kFreezingFahrenheit) / kFahrenheitPerKelvin;
}

}  // namespace

void TQSettingFacade::addParamObserver(const KWBaseDispatcherImpl::Observer& observer) {
  dispatcher_.addObserver(observer, dispatcherQueue_);
}

void TQSettingFacade::removeParamObserver(const KWBaseDispatcherImpl::Observer& observer) {
  dispatcher_.removeObserver(observer, dispatcherQueue_);
}

float TQSettingFacade::emissivityValue() const {
  const auto type = static_cast<std::size_t>(emissivityType());
  // A type without an entry in the table reads as 1, the emissivity of an ideal black body.
  return type < emissivityValues().size() ? static_cast<float>(emissivityValues()[type]) : 1;
}

void TQSettingFacade::setGainMode(TQGainMode mode) {
  // Announced first, because the camera is then set from currentGainMode() and not from the
  // argument.
  announce(&Message::setGainMode, mode);
  TQISPCamera::setGainStatus(currentGainMode() == TQGainMode::high);
}

float TQSettingFacade::convertKToSettingTemp(float kelvin) const {
  const TQTempUnitType unit = tempUnitType();
  if (unit == TQTempUnitType::celsius) return convertKToCTemp(kelvin);
  // For example, 300 K are 26.85 degrees Celsius and 80.33 Fahrenheit.
  if (unit == TQTempUnitType::fahrenheit) return static_cast<float>(toFahrenheit(kelvin - kZeroCelsius));
  return kelvin;
}

// For example, 25 degrees become 298.15 K or 77 Fahrenheit.
float TQSettingFacade::convertCTempToSettingTemp(float celsius) const {
  const TQTempUnitType unit = tempUnitType();
  if (unit == TQTempUnitType::kelvin) return static_cast<float>(celsius + kZeroCelsius);
  if (unit == TQTempUnitType::fahrenheit) return static_cast<float>(toFahrenheit(celsius));
  return celsius;
}

// Inverse of convertCTempToSettingTemp, up to float rounding: 212 Fahrenheit give 100.
float TQSettingFacade::convertSettingTempToCTemp(float temperature) const {
  const TQTempUnitType unit = tempUnitType();
  if (unit == TQTempUnitType::kelvin) return convertKToCTemp(temperature);
  if (unit == TQTempUnitType::fahrenheit) return static_cast<float>(fromFahrenheit(temperature));
  return temperature;
}

float TQSettingFacade::convertSettingTempToKTemp(float temperature) const {
  const TQTempUnitType unit = tempUnitType();
  if (unit == TQTempUnitType::celsius) return static_cast<float>(temperature + kZeroCelsius);
  if (unit == TQTempUnitType::fahrenheit)
    return static_cast<float>(fromFahrenheit(temperature) + kZeroCelsius);
  return temperature;
}

float TQSettingFacade::convertKToCTemp(float kelvin) {
  return static_cast<float>(kelvin - kZeroCelsius);
}

}  // namespace talov7
