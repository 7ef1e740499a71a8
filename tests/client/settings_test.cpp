/*
 * Covers the stored settings, the unit conversions, the observers told of a change, the log switch
 * and the service manager. Settings are written through the client and read back through it,
 * through the raw user defaults or through a second store, which tells persisted values from those
 * held only in memory. Listener notes the stored value beside the announced one, so its text shows
 * both the order of events and the number of calls.
 */
#include "client/fixture.hpp"
#include "talov7/log/file_log.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7::test {
namespace {

using Settings = ClientTest;
using Unit = TQTempUnitType;

TEST_F(Settings, AFreshInstallReadsTheDefaults) {
  const TQSettingImpl& store = client.settingImpl();
  EXPECT_TRUE(store.globalMeasureEnable() && store.highPowerImage() && store.fireProtect() &&
              store.autoShutterEnable());
  EXPECT_FALSE(store.mirrorIR() || store.enableMeasture() || store.enableMaxTempAlarm() ||
               store.enableMinTempAlarm() || store.multiShotEnable() || store.enableCustomEmissivity());
  EXPECT_THAT(
      (std::vector{store.maxTempAlarmValue(), store.minTempAlarmValue(), store.multiShotSecond(),
                   store.environmentalTemperature(), store.targetDistance(), client.emissivityValue()}),
      testing::ElementsAre(30, 0, 0.3F, 25, 0.25F, 1));
  EXPECT_EQ(store.brightness(), 128U);
  // A stored value that is not a number must give the default again.
  user_defaults::set("constraints", "damaged");
  EXPECT_EQ(store.constraints(), 128U);
}

TEST_F(Settings, AreStoredUnderTheirKeysAndReadBackByANewStore) {
  client.setTempUnitType(Unit::kelvin);
  client.setMaxTempAlarmValue(45.99F);
  client.setMinTempAlarmValue(-0.04F);
  client.setFireProtect(false);
  client.setEmissivityType(TQEmissivityType{4});
  client.setEmissivityCustomValue(0.5);
  TQClient::setGainStatus(false);
  // Held in memory only: the client reads low, while the new store below reads high again.
  client.setGainMode(TQGainMode::low);
  EXPECT_EQ(client.gainMode(), TQGainMode::low);
  EXPECT_TRUE(TQClient::gainStatus());
  EXPECT_EQ(client.emissivityValue(), 0.98F);

  TQSettingImpl restarted;
  EXPECT_EQ(user_defaults::get("tempUnitTemp"), Value(1));
  // Alarm values are cut down to one decimal, towards the lower side and not towards zero: 45.99
  // becomes 45.9 and -0.04 becomes -0.1.
  EXPECT_EQ(restarted.maxTempAlarmValue(), 45.9F);
  EXPECT_EQ(restarted.minTempAlarmValue(), -0.1F);
  EXPECT_FALSE(restarted.fireProtect());
  EXPECT_EQ(restarted.gainMode(), TQGainMode::high);
  EXPECT_EQ(restarted.emissivityCustomValue(), 0.5);
  // Written through the second store and read through the client, which works because both go to
  // the same user defaults. An empty custom value reads as 1.
  restarted.setEmissivityCustomValue(std::nullopt);
  restarted.setEmissivityType(TQEmissivityType{-1});
  EXPECT_EQ(client.emissivityCustomValue(), 1);
  EXPECT_EQ(client.emissivityValue(), 1);
}

TEST_F(Settings, ConvertTemperaturesInEachUnit) {
  const struct {
    Unit unit;
    const char* text;
    float ofCelsius37;
    float ofKelvin300;
  } cases[] = {{Unit::celsius, "°C", 37, 26.85F},
               {Unit::kelvin, "K", 310.15F, 300},
               {Unit::fahrenheit, "°F", 98.6F, 80.33F},
               {Unit{7}, "", 37, 300}};
  // The last case is a unit the enum does not name: it has no text, and values pass through
  // unchanged both ways, so 300 K stays 300. In Fahrenheit, 300 K is 26.85 °C, and 26.85 × 1.8 +
  // 32 gives 80.33.
  for (const auto& [unit, text, ofCelsius37, ofKelvin300] : cases) {
    client.setTempUnitType(unit);
    EXPECT_EQ(TQClient::tempUnit(), text);
    EXPECT_FLOAT_EQ(client.convertCTempToSettingTemp(37), ofCelsius37);
    EXPECT_FLOAT_EQ(client.convertKToSettingTemp(300), ofKelvin300);
    EXPECT_NEAR(client.convertSettingTempToCTemp(ofCelsius37), 37, 1e-4);
    EXPECT_NEAR(client.convertSettingTempToKTemp(ofKelvin300), 300, 1e-4);
  }
}

// Each entry reads stored>announced, so "0>2" means that Celsius was still stored when Fahrenheit
// was announced. The reaction runs after the entry is made, which lets a test change the
// registrations in the middle of a broadcast.
struct Listener : TQISPImageHandleInterface, TQSettingConfigration {
  void setTempUnitType(Unit unit) override {
    heard += std::to_string(int(TQClient::client().tempUnitType())) + '>' + std::to_string(int(unit)) + ' ';
    if (reaction) reaction();
  }
  void setBrightness(std::uint64_t) override { heard += "brightness "; }

  std::string heard;
  Task reaction;
};

TEST_F(Settings, ObserversHearAChangeBeforeItIsStoredOncePerRegistration) {
  const auto listener = std::make_shared<Listener>();
  client.addParamObserver(listener);
  client.addParamObserver(listener);
  client.dispatcher().addObserver(listener, std::nullopt);
  client.dispatcher().removeObserverInMainThread(listener);
  client.setTempUnitType(Unit::fahrenheit);
  client.setBrightness(200);
  client.removeParamObserver(listener);
  client.setTempUnitType(Unit::kelvin);
  // Two registrations give two calls. The one made through the dispatcher was taken back before
  // the change, the brightness adds nothing, and a single removal ends both remaining
  // registrations, so Kelvin goes unheard.
  EXPECT_EQ(listener->heard, "0>2 0>2 ");
}

TEST_F(Settings, ABroadcastSkipsObserversThatAreDestroyedRemovedOrAddedMeanwhile) {
  const auto first = std::make_shared<Listener>();
  const auto removed = std::make_shared<Listener>();
  const auto added = std::make_shared<Listener>();
  client.addParamObserver(first);
  client.addParamObserver(removed);
  // Nothing here keeps this listener, so the broadcast must cope with an observer that is gone.
  client.addParamObserver(std::make_shared<Listener>());
  // Runs while the change is being announced, before the second observer's turn. That one must
  // then be skipped, and the one added now must wait for a later change.
  first->reaction = [&] {
    client.dispatcher().removeObserver(removed, std::nullopt);
    client.addParamObserver(added);
  };
  client.setTempUnitType(Unit::kelvin);
  EXPECT_EQ(first->heard + removed->heard + added->heard, "0>1 ");
}

TEST_F(Settings, TheLogSwitchStartsAndEndsTheFileLog) {
  client.setEnableLogcat(true);
  const Path file = KWLog::logFilePath().value();
  ASSERT_TRUE(start());
  client.setEnableLogcat(false);
  ASSERT_TRUE(stop());
  // The pattern has to match the whole file and allows a single line, so stop(), which runs with
  // the log switched off, must add nothing.
  EXPECT_THAT(std::string(files::read(file)->text()),
              testing::MatchesRegex("[^\n]*com.kw.cameraQueue[^\n]*startStream error = \\(null\\)\n"));
}

TEST(ServiceManager, MakesEachServiceOnceUntilItIsReleased) {
  using Manager = KWServiceManager;
  EXPECT_FALSE(Manager::hasInstanceForClass<KWCameraService>());
  std::shared_ptr<KWTempResolveService> fetched[4];
  // Four callers ask at once, and all must receive the same instance.
  inParallel(4, [&](int i) { fetched[i] = Manager::service<KWTempResolveService>(); });
  EXPECT_THAT(fetched, testing::Each(fetched[0]));
  EXPECT_EQ(Manager::serviceWithType(KWServiceType{2}), KWService(fetched[0]->cameraService()));
  EXPECT_EQ(Manager::serviceWithType(KWServiceType{4}), KWService(std::monostate()));

  EXPECT_FALSE(Manager::manager().releaseInstanceByType(KWServiceType{7}));
  EXPECT_TRUE(Manager::manager().releaseInstanceByType(KWServiceType::camera));
  // fetched[0] still holds the old camera service, so a new one cannot share its address and the
  // comparison is sound.
  EXPECT_NE(Manager::service<KWCameraService>(), fetched[0]->cameraService());
  Manager::clear();
  EXPECT_FALSE(Manager::hasInstanceForClass<KWTempResolveService>());
  EXPECT_GT(Manager::memoryUsage(), 0);
}

}  // namespace
}  // namespace talov7::test
