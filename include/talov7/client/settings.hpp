#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "talov7/support/codes.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// How the display image is turned from the sensor's landscape frame.
enum class TQIRRotationType : std::uint64_t {
  portrait = 0,             ///< A quarter turn to the right: 192 × 256.
  landscapeUpsideDown = 1,  ///< A half turn: 256 × 192.
  portraitUpsideDown = 2,   ///< A quarter turn to the left: 192 × 256.
  landscape = 3,            ///< As the sensor sees it: 256 × 192.
};

enum class TQGainMode : std::uint64_t { high = 0, low = 1, automatic = 2 };

/// An index, 0 to 8, into the client's `emissivityValues`.
enum class TQEmissivityType : std::int32_t {};

/// The user's settings, as messages. An observer of the client that also derives from this hears a change
/// on the setter's thread before it is stored, so it must take the new value from the argument.
///
/// The SDK itself acts on rotation, mirroring, unit, language and theme; the rest it keeps for the host.
class TQSettingConfigration {
 public:
  virtual ~TQSettingConfigration() = default;

  virtual void setLanguageModel(KWAssetsLanguageMode /*mode*/) {}
  virtual void setThemeMode(KWThemeMode /*mode*/) {}
  virtual void setIrRotationType(TQIRRotationType /*rotation*/) {}
  virtual void setMirrorIR(bool /*mirrored*/) {}
  virtual void setTempUnitType(TQTempUnitType /*unit*/) {}
  virtual void setEnableMeasture(bool /*enabled*/) {}
  virtual void setGlobalMeasureEnable(bool /*enabled*/) {}
  virtual void setEmissivityType(TQEmissivityType /*type*/) {}
  virtual void setEnvironmentalTemperature(float /*celsius*/) {}
  virtual void setTargetDistance(float /*metres*/) {}
  virtual void setHighPowerImage(bool /*enabled*/) {}
  virtual void setGainMode(TQGainMode /*mode*/) {}
  virtual void setFireProtect(bool /*enabled*/) {}
  virtual void setEnableMaxTempAlarm(bool /*enabled*/) {}
  virtual void setEnableMinTempAlarm(bool /*enabled*/) {}
  virtual void setMaxTempAlarmValue(float /*celsius*/) {}
  virtual void setMinTempAlarmValue(float /*celsius*/) {}
  virtual void setAutoShutterEnable(bool /*enabled*/) {}
  virtual void setMultiShotEnable(bool /*enabled*/) {}
  virtual void setMultiShotSecond(float /*seconds*/) {}

  // Observers never hear these four.

  /// Nothing restores the default.
  virtual void setEmissivityCustomValue(std::optional<double> /*emissivity*/) {}
  virtual void setEnableCustomEmissivity(bool /*enabled*/) {}
  virtual void setBrightness(std::uint64_t /*level*/) {}
  /// The contrast.
  virtual void setConstraints(std::uint64_t /*level*/) {}
};

/// Keeps the settings in the user defaults, as they are given and without telling anyone; only the gain mode
/// lasts no longer than the store. The comments give the defaults that are not false or 0. Any thread, but
/// language and theme are set on the main thread.
class TQSettingImpl : public TQSettingConfigration {
 public:
  static constexpr double defaultEnvTempValue() { return 25.0; }
  static constexpr double defaultTargetDisanceValue() { return 0.25; }
  static constexpr std::int64_t defaultBrightnessValue() { return 128; }
  static constexpr std::int64_t defaultConstraintsValue() { return 128; }

  KWAssetsLanguageMode languageModel() const;
  void setLanguageModel(KWAssetsLanguageMode mode) override;

  KWThemeMode themeMode() const;
  void setThemeMode(KWThemeMode mode) override;

  TQIRRotationType irRotationType() const;
  void setIrRotationType(TQIRRotationType rotation) override;

  bool mirrorIR() const;
  void setMirrorIR(bool mirrored) override;

  TQTempUnitType tempUnitType() const;
  void setTempUnitType(TQTempUnitType unit) override;

  bool enableMeasture() const;
  void setEnableMeasture(bool enabled) override;

  bool globalMeasureEnable() const;  ///< True.
  void setGlobalMeasureEnable(bool enabled) override;

  TQEmissivityType emissivityType() const;
  void setEmissivityType(TQEmissivityType type) override;

  float environmentalTemperature() const;  ///< 25 °C.
  void setEnvironmentalTemperature(float celsius) override;

  float targetDistance() const;  ///< 0.25 m.
  void setTargetDistance(float metres) override;

  bool highPowerImage() const;  ///< True.
  void setHighPowerImage(bool enabled) override;

  TQGainMode gainMode() const;
  void setGainMode(TQGainMode mode) override;

  bool fireProtect() const;  ///< True.
  void setFireProtect(bool enabled) override;

  bool enableMaxTempAlarm() const;
  void setEnableMaxTempAlarm(bool enabled) override;

  bool enableMinTempAlarm() const;
  void setEnableMinTempAlarm(bool enabled) override;

  float maxTempAlarmValue() const;  ///< 30 °C. Rounded down to one decimal.
  void setMaxTempAlarmValue(float celsius) override;

  float minTempAlarmValue() const;  ///< Rounded down to one decimal.
  void setMinTempAlarmValue(float celsius) override;

  bool autoShutterEnable() const;  ///< True.
  void setAutoShutterEnable(bool enabled) override;

  bool multiShotEnable() const;
  void setMultiShotEnable(bool enabled) override;

  float multiShotSecond() const;  ///< 0.3 s. Rounded down to one decimal.
  void setMultiShotSecond(float seconds) override;

  double emissivityCustomValue() const;  ///< 1.
  void setEmissivityCustomValue(std::optional<double> emissivity) override;

  bool enableCustomEmissivity() const;
  void setEnableCustomEmissivity(bool enabled) override;

  std::uint64_t brightness() const;  ///< 128.
  void setBrightness(std::uint64_t level) override;

  std::uint64_t constraints() const;  ///< 128.
  void setConstraints(std::uint64_t level) override;

 private:
  std::atomic<TQGainMode> gainMode_ = TQGainMode::high;
};

}  // namespace talov7
#pragma GCC visibility pop
