/*
 * Keeps the settings in the user defaults, one typed entry per setting, each with its key and the
 * value used when nothing is stored. The getters and setters hold no copy: each call reads or
 * writes the defaults, so separate instances see the same values. The exceptions are language and
 * theme, which are handed to the assets helper, and the gain mode, which lives in a member.
 */
#include <cmath>
#include <type_traits>

#include "talov7/client/settings.hpp"
#include "talov7/platform/user_defaults.hpp"
#include "talov7/support/asserts_util.hpp"

namespace talov7 {
namespace {

/// One setting in the user defaults. A stored value of the wrong kind reads as the default.
template <typename T>
struct Setting {
  // The setting's identity in stored data. If it is changed, values saved earlier are no longer
  // found and the setting falls back to its default.
  const char* key;
  // Left out, it is false, 0 or the enumerator with value 0.
  T absent{};

  T get() const {
    const Value stored = user_defaults::get(key);
    // The kind of T decides how the stored value is read. bool is tested first because it would
    // otherwise fall into the integer branch.
    if constexpr (std::is_same_v<T, bool>) {
      return stored.boolean().value_or(absent);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(stored.number().value_or(absent));
    } else {
      // The cast does not check the range, so a stored number without a matching enumerator is
      // returned as it is. Code that uses an enum as an index must check it, as emissivityValue()
      // does.
      return static_cast<T>(stored.integer().value_or(static_cast<std::int64_t>(absent)));
    }
  }

  void set(T value) const {
    // Enums are written as integers, the form that get() reads back.
    if constexpr (std::is_enum_v<T>) {
      user_defaults::set(key, static_cast<std::int64_t>(value));
    } else {
      user_defaults::set(key, value);
    }
  }
};

using Store = TQSettingImpl;

constexpr Setting<TQIRRotationType> kRotation = {"irRotationType"};
constexpr Setting<bool> kMirror = {"mirrorIR"};
constexpr Setting<TQTempUnitType> kUnit = {"tempUnitTemp"};
constexpr Setting<bool> kMeasure = {"enableMeasture"};
// Settings with an explicit true are on until the user switches them off; the other switches start
// off.
constexpr Setting<bool> kGlobalMeasure = {"globalMeasureEnable", true};
constexpr Setting<TQEmissivityType> kEmissivityType = {"emissivityType"};
// The defaults come from the settings class itself, so a caller who asks it for a default sees the
// same number.
constexpr Setting<float> kAmbient = {"environmentalTemperature", Store::defaultEnvTempValue()};
constexpr Setting<float> kDistance = {"targetDistance", Store::defaultTargetDisanceValue()};
constexpr Setting<bool> kHighPowerImage = {"highPowerImage", true};
constexpr Setting<bool> kFireProtect = {"fireProtect", true};
constexpr Setting<bool> kMaxAlarm = {"enableMaxTempAlarm"};
constexpr Setting<bool> kMinAlarm = {"enableMinTempAlarm"};
constexpr Setting<float> kMaxAlarmValue = {"maxTempAlarmValue", 30};
// Without a stored value the lower alarm stands at 0 degrees, against 30 for the upper one.
constexpr Setting<float> kMinAlarmValue = {"minTempAlarmValue"};
constexpr Setting<bool> kAutoShutter = {"autoShutterEnable", true};
constexpr Setting<bool> kMultiShot = {"multiShotEnable"};
constexpr Setting<float> kMultiShotSecond = {"multiShotSecond", 0.3F};
constexpr Setting<double> kCustomEmissivity = {"emissivityCustomValue", 1};
constexpr Setting<bool> kUseCustomEmissivity = {"enableCustomEmissivity"};
constexpr Setting<std::uint64_t> kBrightness = {"brightness", Store::defaultBrightnessValue()};
// Stored under a key that differs from the constant's name; the key matches the accessor
// constraints().
constexpr Setting<std::uint64_t> kContrast = {"constraints", Store::defaultConstraintsValue()};

float downToTenth(float value) {
  // Rounds down, not to the nearest: 36.68 becomes 36.6 and -0.25 becomes -0.3.
  return std::floor(value * 10) / 10;
}

}  // namespace

// clang-format off
KWAssetsLanguageMode Store::languageModel() const { return KWAssertsUtil::assetsLanguageMode(); }
// Goes to the assets helper and writes none of the entries above.
void Store::setLanguageModel(KWAssetsLanguageMode mode) { KWAssertsUtil::setAssetsLanguageMode(mode); }

KWThemeMode Store::themeMode() const { return KWAssertsUtil::themeMode(); }
void Store::setThemeMode(KWThemeMode mode) { KWAssertsUtil::setThemeMode(mode); }

// Held in memory only: these two functions neither read nor write the user defaults, so the mode
// does not carry over to another instance.
TQGainMode Store::gainMode() const { return gainMode_; }
void Store::setGainMode(TQGainMode mode) { gainMode_ = mode; }

TQIRRotationType Store::irRotationType() const { return kRotation.get(); }
void Store::setIrRotationType(TQIRRotationType rotation) { kRotation.set(rotation); }

bool Store::mirrorIR() const { return kMirror.get(); }
void Store::setMirrorIR(bool mirrored) { kMirror.set(mirrored); }

TQTempUnitType Store::tempUnitType() const { return kUnit.get(); }
void Store::setTempUnitType(TQTempUnitType unit) { kUnit.set(unit); }

bool Store::enableMeasture() const { return kMeasure.get(); }
void Store::setEnableMeasture(bool enabled) { kMeasure.set(enabled); }

bool Store::globalMeasureEnable() const { return kGlobalMeasure.get(); }
void Store::setGlobalMeasureEnable(bool enabled) { kGlobalMeasure.set(enabled); }

// The chosen type and the custom emissivity are separate entries, so changing the one leaves the
// other as it was.
TQEmissivityType Store::emissivityType() const { return kEmissivityType.get(); }
void Store::setEmissivityType(TQEmissivityType type) { kEmissivityType.set(type); }

float Store::environmentalTemperature() const { return kAmbient.get(); }
void Store::setEnvironmentalTemperature(float celsius) { kAmbient.set(celsius); }

float Store::targetDistance() const { return kDistance.get(); }
void Store::setTargetDistance(float metres) { kDistance.set(metres); }

bool Store::highPowerImage() const { return kHighPowerImage.get(); }
void Store::setHighPowerImage(bool enabled) { kHighPowerImage.set(enabled); }

bool Store::fireProtect() const { return kFireProtect.get(); }
void Store::setFireProtect(bool enabled) { kFireProtect.set(enabled); }

bool Store::enableMaxTempAlarm() const { return kMaxAlarm.get(); }
void Store::setEnableMaxTempAlarm(bool enabled) { kMaxAlarm.set(enabled); }

bool Store::enableMinTempAlarm() const { return kMinAlarm.get(); }
void Store::setEnableMinTempAlarm(bool enabled) { kMinAlarm.set(enabled); }

// Cut to a tenth on reading only; the setter stores the full value. After setting 36.68 the getter
// returns 36.6, so compare with what the getter returns and not with what was set.
float Store::maxTempAlarmValue() const { return downToTenth(kMaxAlarmValue.get()); }
void Store::setMaxTempAlarmValue(float celsius) { kMaxAlarmValue.set(celsius); }

float Store::minTempAlarmValue() const { return downToTenth(kMinAlarmValue.get()); }
void Store::setMinTempAlarmValue(float celsius) { kMinAlarmValue.set(celsius); }

bool Store::autoShutterEnable() const { return kAutoShutter.get(); }
void Store::setAutoShutterEnable(bool enabled) { kAutoShutter.set(enabled); }

bool Store::multiShotEnable() const { return kMultiShot.get(); }
void Store::setMultiShotEnable(bool enabled) { kMultiShot.set(enabled); }

// Also cut to a tenth, so an interval below 0.1 seconds reads as 0.
float Store::multiShotSecond() const { return downToTenth(kMultiShotSecond.get()); }
void Store::setMultiShotSecond(float seconds) { kMultiShotSecond.set(seconds); }

// Switching this off keeps the stored custom value, which is there again when it is switched back
// on.
bool Store::enableCustomEmissivity() const { return kUseCustomEmissivity.get(); }
void Store::setEnableCustomEmissivity(bool enabled) { kUseCustomEmissivity.set(enabled); }

std::uint64_t Store::brightness() const { return kBrightness.get(); }
void Store::setBrightness(std::uint64_t level) { kBrightness.set(level); }

std::uint64_t Store::constraints() const { return kContrast.get(); }
void Store::setConstraints(std::uint64_t level) { kContrast.set(level); }

// Returned in full precision, without the cut to a tenth that the alarm values get.
double Store::emissivityCustomValue() const { return kCustomEmissivity.get(); }
// clang-format on

void Store::setEmissivityCustomValue(std::optional<double> emissivity) {
  // Bypasses Setting::set, which cannot express an absent value. Without an emissivity an empty
  // Value is written, and since it holds no number the getter then returns 1. The test is for
  // presence, so an emissivity of 0 is stored as 0.
  user_defaults::set(kCustomEmissivity.key, emissivity ? Value(*emissivity) : Value());
}

}  // namespace talov7
