#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "talov7/client/dispatcher.hpp"
#include "talov7/client/settings.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The side of `TQClient` that holds the observers and the settings. Its setters tell the observers and then
/// store the value; units, defaults and threads are those of `TQSettingImpl`.
class TQSettingFacade : public TQSettingConfigration {
 public:
  /// Observers hear the messages of `TQISPImageHandleInterface`, and those of `TQSettingConfigration` if
  /// they derive from that too. They are held weakly, and called once for each time that they were added.
  void addParamObserver(const KWBaseDispatcherImpl::Observer& observer);
  void removeParamObserver(const KWBaseDispatcherImpl::Observer& observer);

  KWBaseDispatcherImpl& dispatcher() { return dispatcher_; }
  const Queue& dispatcherQueue() const { return dispatcherQueue_; }
  TQSettingImpl& settingImpl() { return store_; }

  // Stored values

  KWAssetsLanguageMode languageModel() const { return store_.languageModel(); }
  KWThemeMode themeMode() const { return store_.themeMode(); }
  TQIRRotationType irRotationType() const { return store_.irRotationType(); }
  bool mirrorIR() const { return store_.mirrorIR(); }
  TQTempUnitType tempUnitType() const { return store_.tempUnitType(); }
  bool enableMeasture() const { return store_.enableMeasture(); }
  bool globalMeasureEnable() const { return store_.globalMeasureEnable(); }
  TQEmissivityType emissivityType() const { return store_.emissivityType(); }
  float environmentalTemperature() const { return store_.environmentalTemperature(); }
  float targetDistance() const { return store_.targetDistance(); }
  TQGainMode gainMode() const { return store_.gainMode(); }
  float maxTempAlarmValue() const { return store_.maxTempAlarmValue(); }
  float minTempAlarmValue() const { return store_.minTempAlarmValue(); }
  bool multiShotEnable() const { return store_.multiShotEnable(); }
  float multiShotSecond() const { return store_.multiShotSecond(); }
  double emissivityCustomValue() const { return store_.emissivityCustomValue(); }
  bool enableCustomEmissivity() const { return store_.enableCustomEmissivity(); }
  std::uint64_t brightness() const { return store_.brightness(); }
  std::uint64_t constraints() const { return store_.constraints(); }

  // Fixed values. What the setters of the same names were given is in `settingImpl()`.

  bool highPowerImage() const { return true; }
  bool fireProtect() const { return false; }
  bool enableMaxTempAlarm() const { return false; }
  bool enableMinTempAlarm() const { return false; }
  bool autoShutterEnable() const { return false; }
  TQGainMode currentGainMode() const { return TQGainMode::high; }

  static constexpr double defaultEnvTempValue() { return TQSettingImpl::defaultEnvTempValue(); }
  static constexpr double defaultTargetDisanceValue() { return TQSettingImpl::defaultTargetDisanceValue(); }
  static constexpr std::int64_t defaultBrightnessValue() { return TQSettingImpl::defaultBrightnessValue(); }
  static constexpr std::int64_t defaultConstraintsValue() { return TQSettingImpl::defaultConstraintsValue(); }

  /// The emissivity of each `TQEmissivityType`.
  static constexpr std::array<double, 9> emissivityValues() {
    return {1.0, 0.95, 0.94, 0.95, 0.98, 0.95, 0.93, 0.98, 0.97};
  }

  /// That of the stored type; 1 for a type outside the table.
  float emissivityValue() const;

  // Setters

  void setLanguageModel(KWAssetsLanguageMode mode) override { announce(&Message::setLanguageModel, mode); }
  void setThemeMode(KWThemeMode mode) override { announce(&Message::setThemeMode, mode); }
  void setIrRotationType(TQIRRotationType rotation) override {
    announce(&Message::setIrRotationType, rotation);
  }
  void setMirrorIR(bool mirrored) override { announce(&Message::setMirrorIR, mirrored); }
  void setTempUnitType(TQTempUnitType unit) override { announce(&Message::setTempUnitType, unit); }
  void setEnableMeasture(bool enabled) override { announce(&Message::setEnableMeasture, enabled); }
  void setGlobalMeasureEnable(bool enabled) override { announce(&Message::setGlobalMeasureEnable, enabled); }
  void setEmissivityType(TQEmissivityType type) override { announce(&Message::setEmissivityType, type); }
  void setEnvironmentalTemperature(float celsius) override {
    announce(&Message::setEnvironmentalTemperature, celsius);
  }
  void setTargetDistance(float metres) override { announce(&Message::setTargetDistance, metres); }
  void setHighPowerImage(bool enabled) override { announce(&Message::setHighPowerImage, enabled); }
  void setFireProtect(bool enabled) override { announce(&Message::setFireProtect, enabled); }
  void setEnableMaxTempAlarm(bool enabled) override { announce(&Message::setEnableMaxTempAlarm, enabled); }
  void setEnableMinTempAlarm(bool enabled) override { announce(&Message::setEnableMinTempAlarm, enabled); }
  void setMaxTempAlarmValue(float celsius) override { announce(&Message::setMaxTempAlarmValue, celsius); }
  void setMinTempAlarmValue(float celsius) override { announce(&Message::setMinTempAlarmValue, celsius); }
  void setAutoShutterEnable(bool enabled) override { announce(&Message::setAutoShutterEnable, enabled); }
  void setMultiShotEnable(bool enabled) override { announce(&Message::setMultiShotEnable, enabled); }
  void setMultiShotSecond(float seconds) override { announce(&Message::setMultiShotSecond, seconds); }

  /// Whatever the mode, the next stream starts in high gain. The gain is switched by `cameraSetGainMode`.
  void setGainMode(TQGainMode mode) override;

  void setEmissivityCustomValue(std::optional<double> emissivity) override {
    store_.setEmissivityCustomValue(emissivity);
  }
  void setEnableCustomEmissivity(bool enabled) override { store_.setEnableCustomEmissivity(enabled); }
  void setBrightness(std::uint64_t level) override { store_.setBrightness(level); }
  void setConstraints(std::uint64_t level) override { store_.setConstraints(level); }

  // Conversions to and from the stored unit. With an unknown unit they return their argument.

  float convertKToSettingTemp(float kelvin) const;
  float convertCTempToSettingTemp(float celsius) const;
  float convertSettingTempToCTemp(float temperature) const;
  float convertSettingTempToKTemp(float temperature) const;
  static float convertKToCTemp(float kelvin);

 protected:
  TQSettingFacade() = default;

 private:
  using Message = TQSettingConfigration;

  template <typename Setting>
  void announce(void (Message::*setter)(Setting), Setting value) {
    dispatcher_.dispatchSelector(setter, value);
    (store_.*setter)(value);
  }

  KWBaseDispatcherImpl dispatcher_;
  TQSettingImpl store_;
  const Queue dispatcherQueue_ = Queue::concurrent("com.kw.dispatcherQueue");
};

}  // namespace talov7
#pragma GCC visibility pop
