/*
 * Checks how resource lookup, the language mode and the theme mode respond to the device, to
 * stored settings and to each other. The resource test changes the preferred language and compares
 * bundle-relative paths; the other tests switch a mode through the utility, then read the stored
 * number, the announced change or the app's style. These settings outlive a single call, and the
 * theme test relies on finding the system mode when it starts.
 */
#include "talov7/support/asserts_util.hpp"

#include <gmock/gmock.h>

#include <set>

#include "talov7/platform/app.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/notifications.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7 {
namespace {

using Util = KWAssertsUtil;

// value() throws on an empty optional, so a resource that isn't found ends the test here instead
// of being compared as an empty path.
std::string inBundle(const std::optional<Path>& path) {
  return path.value().lexically_relative(bundle::path().value());
}

TEST(Resources, PathsFollowGainAndLanguage) {
  device::setPreferredLanguage("fr-FR");
  EXPECT_EQ(inBundle(Util::binPathNamed("tau.bin")), "bin/tau.bin");
  EXPECT_EQ(inBundle(Util::binPathNamed("k.bin", true)), "bin/high/k.bin");
  EXPECT_EQ(inBundle(Util::binPathNamed("k.bin", false)), "bin/low/k.bin");
  EXPECT_EQ(inBundle(Util::fileNamed("/a.txt")), "file/a.txt");
  EXPECT_EQ(inBundle(Util::animationFileNamed("a.json")), "file/animation/a.json");
  // There is no French variant, so a French device gets the English help page and contact address.
  EXPECT_EQ(inBundle(Util::settingWebfileNamed("help")), "file/help/en/help.html");
  EXPECT_THAT(Util::contactusURLString(), testing::HasSubstr("/en/"));

  // Traditional Chinese shares the one Chinese set, whose folder is ch for templates, zh-Hans for
  // strings and zh in the address.
  device::setPreferredLanguage("zh-Hant-TW");
  EXPECT_EQ(inBundle(Util::docxTemplateNamed("report")), "file/docx_template/ch/report.docx");
  EXPECT_EQ(inBundle(Util::localizationBundle()), "localized/zh-Hans.lproj");
  EXPECT_THAT(Util::contactusURLString(), testing::HasSubstr("/zh/"));
}

TEST(Language, AStoredModeWinsOverTheSystemAndIsAnnounced) {
  device::setPreferredLanguage("zh-Hans-CN");
  std::vector<std::string> heard;
  const auto subscription = notifications::observe("LanguageChangedNotification", [&](const std::any&) {
    // Looking the text up inside the observer proves that the new language is already in force
    // when the change is announced.
    heard.push_back(Util::localizedStringForKey("取消"));
  });

  Util::setAssetsLanguageMode(KWAssetsLanguageMode::english);
  EXPECT_EQ(user_defaults::get("KWAssetsLanguageSaveModeKey"), Value(2));
  Util::setAssetsLanguageMode(KWAssetsLanguageMode::system);
  EXPECT_THAT(heard, testing::ElementsAre("Cancel", "取消"));

  EXPECT_EQ(Util::localizedStringForKey("no such key"), "no such key");
  // A given fallback wins over the key itself when the lookup fails, here because the table
  // doesn't exist.
  EXPECT_EQ(Util::localizedStringForKey("取消", "fallback", "NoSuchTable"), "fallback");
}

TEST(Language, BothTablesHoldTheSameKeys) {
  const auto keysOf = [](KWAssetsLanguageMode mode) {
    Util::setAssetsLanguageMode(mode);
    const Data json = files::read(Util::localizationBundle().value() / "Localizable.json").value();
    const Value table = Value::fromJson(json.text()).value();
    std::set<std::string> keys;
    for (const auto& entry : *table.dictionary()) keys.insert(entry.first);
    return keys;
  };
  EXPECT_EQ(keysOf(KWAssetsLanguageMode::chinese), keysOf(KWAssetsLanguageMode::english));
}

TEST(Theme, TheModeIsStoredAndOverridesTheAppsStyle) {
  EXPECT_EQ(Util::themeMode(), KWThemeMode::system);

  Util::setThemeMode(KWThemeMode::dark);
  EXPECT_EQ(user_defaults::get("themeMode"), Value(2));
  EXPECT_EQ(app::effectiveInterfaceStyle(), InterfaceStyle::dark);

  Util::setThemeMode(KWThemeMode::system);
  EXPECT_EQ(app::interfaceStyleOverride(), InterfaceStyle::unspecified);
  // The override is set behind the utility's back, so reading light afterwards shows that
  // themeMode() reflects the app's override.
  app::setInterfaceStyleOverride(InterfaceStyle::light);
  EXPECT_EQ(Util::themeMode(), KWThemeMode::light);
}

}  // namespace
}  // namespace talov7
