/*
 * Finds the resources of the app bundle and keeps the choices of language, theme and image pattern
 * that select among them. Paths are joined by `resource`, often with a folder for the current
 * language or theme, and images and texts are loaded from the result. Language and theme are
 * stored in the user defaults and read back at each use, so a change takes effect at the next
 * lookup; the pattern lives only in memory. A missing bundle passes through the helpers as an
 * empty optional.
 */
#include "talov7/support/asserts_util.hpp"

#include <atomic>
#include <initializer_list>
#include <map>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/notifications.hpp"
#include "talov7/platform/user_defaults.hpp"
#include "talov7/support/device.hpp"
#include "talov7/support/drawing.hpp"

namespace talov7 {
namespace {

constexpr const char* kThemeModeKey = "themeMode";
constexpr std::string_view kDefaultTable = "Localizable";

/// A screen that covers more than this many points at its top has a notch.
constexpr double kStatusBarHeight = 20;

// Index into the pattern folders of `imageNamed`; starts at "pattern1" in each process.
std::atomic<std::uint64_t> imagePattern = 0;

std::optional<Path> resource(std::initializer_list<std::string_view> components) {
  std::optional<Path> path = bundle::path();
  if (!path) return std::nullopt;
  // Appending an absolute path would replace everything before it, so a name such as "/logo.png"
  // loses its leading slash first. Whether the file exists is not checked.
  for (const std::string_view component : components) *path /= Path(component).relative_path();
  return path;
}

std::optional<Image> imageAt(const std::optional<Path>& path) {
  return path ? Image::load(*path) : std::nullopt;
}

/// A text of a JSON object in the bundle. The bundle never changes, so each file is parsed once.
std::optional<std::string> textIn(const std::optional<Path>& file, std::string_view key) {
  if (!file) return std::nullopt;
  // Shared by all callers and keyed by the file's full path, so tables of different languages do
  // not mix.
  static Immortal<Guarded<std::map<std::string, Value>>> parsed;
  return parsed->with([&](auto& tables) -> std::optional<std::string> {
    Value& table = tables[file->native()];
    // A file that is missing or is not JSON leaves the entry null, and the next lookup tries it
    // again.
    if (table.isNull()) table = Value::fromJson(files::read(*file).value_or(Data()).text()).value_or(Value());
    const std::string* text = table[key].text();
    // Copied out, so that the caller holds no pointer into the guarded map.
    return text != nullptr ? std::optional(*text) : std::nullopt;
  });
}

bool speaksChinese() {
  return KWAssertsUtil::preferredAssetsLanguageMode() == KWAssetsLanguageMode::chinese;
}

std::string languageFolder() {
  return speaksChinese() ? "ch" : "en";
}

template <typename Mode>
Mode storedMode(const char* key) {
  // A key that was never set, or holds no number, reads as 0. Other numbers are cast without a
  // range check.
  return static_cast<Mode>(user_defaults::get(key).integer().value_or(0));
}

/// The same look as a theme mode or as an interface style; the neutral value, 0 in both, for any other.
template <typename To, typename From>
To sameLook(From look) {
  if (look == From::light) return To::light;
  return look == From::dark ? To::dark : To{};
}

}  // namespace

std::optional<Path> KWAssertsUtil::binPathNamed(std::string_view name) {
  return resource({"bin", name});
}

std::optional<Path> KWAssertsUtil::binPathNamed(std::string_view name, bool gainHigh) {
  return resource({"bin", gainHigh ? "high" : "low", name});
}

std::optional<Path> KWAssertsUtil::jsonPathNamed(std::string_view name) {
  return resource({"json", name});
}

std::optional<Path> KWAssertsUtil::fileNamed(std::string_view name) {
  return resource({"file", name});
}

std::optional<Path> KWAssertsUtil::settingWebfileNamed(std::string_view name) {
  // The name is both folder and file: "help" in Chinese gives file/help/ch/help.html.
  return resource({"file", name, languageFolder(), std::string(name) + ".html"});
}

std::optional<Path> KWAssertsUtil::fileDocumentBundle() {
  return resource({"file"});
}

std::optional<Path> KWAssertsUtil::animationFileNamed(std::string_view name) {
  return resource({"file/animation", name});
}

std::optional<Path> KWAssertsUtil::docxTemplateNamed(std::string_view name) {
  return resource({"file/docx_template", languageFolder(), std::string(name) + ".docx"});
}

std::optional<Path> KWAssertsUtil::localizationBundle() {
  // These folders have names of their own, unlike the "ch" and "en" of `languageFolder`.
  return resource({"localized", speaksChinese() ? "zh-Hans.lproj" : "en.lproj"});
}

std::optional<Image> KWAssertsUtil::imageLauncherNamed(std::string_view name) {
  const bool notched = device::screen().safeAreaTop > kStatusBarHeight;
  // With English chosen, a top inset of 47 points looks in launcher/en, and one of exactly 20 in
  // launcher/en_8.
  return imageAt(resource({"launcher", languageFolder() + (notched ? "" : "_8"), name}));
}

std::optional<Image> KWAssertsUtil::imageNamed(std::string_view name, KWThemeMode themeModel) {
  constexpr std::string_view kPatternFolders[] = {"pattern1", "pattern2"};
  // Read once, so that the range check and the index below use the same value even if another
  // thread changes the pattern.
  const std::uint64_t set = pattern();
  const bool dark = themeModel == KWThemeMode::dark;
  // Must come before the indexing. A pattern above 1, or a theme that is neither dark nor light,
  // has no folder and gives no image.
  if (set >= std::size(kPatternFolders) || (!dark && themeModel != KWThemeMode::light)) return std::nullopt;
  return imageAt(resource({"image", kPatternFolders[set], dark ? "dark" : "light", name}));
}

std::uint64_t KWAssertsUtil::pattern() {
  return imagePattern;
}

void KWAssertsUtil::setPattern(std::uint64_t pattern) {
  imagePattern = pattern;
}

std::string KWAssertsUtil::preferredLanguage() {
  return device::preferredLanguage();
}

KWAssetsLanguageMode KWAssertsUtil::assetsLanguageMode() {
  return storedMode<KWAssetsLanguageMode>(KWAssetsLanguageSaveModeKey);
}

void KWAssertsUtil::setAssetsLanguageMode(KWAssetsLanguageMode mode) {
  // Stored before the notification, so that observers asking for the language get the new one.
  user_defaults::set(KWAssetsLanguageSaveModeKey, static_cast<std::int64_t>(mode));
  notifications::post(KWLanguageChangedNotification);
}

KWAssetsLanguageMode KWAssertsUtil::preferredAssetsLanguageMode() {
  // An explicit choice wins over the device's language.
  if (const auto stored = assetsLanguageMode(); stored != KWAssetsLanguageMode::system) return stored;
  const std::string tag = preferredLanguage();
  // The script part of the tag decides: "zh-Hans-CN" counts as Chinese, "fr-FR" falls to English.
  const bool chinese = tag.find("Hans") != std::string::npos || tag.find("Hant") != std::string::npos;
  return chinese ? KWAssetsLanguageMode::chinese : KWAssetsLanguageMode::english;
}

std::string KWAssertsUtil::localizedStringForKey(std::string_view key, std::string_view value,
                                                 std::string_view table) {
  std::optional<Path> file = localizationBundle();
  // An empty table name means Localizable.json.
  if (file) *file /= std::string(table.empty() ? kDefaultTable : table) + ".json";
  // Falls back from the table's text to the given value, and from an empty value to the key
  // itself, so a missing translation still shows something.
  return textIn(file, key).value_or(std::string(value.empty() ? key : value));
}

KWThemeMode KWAssertsUtil::themeMode() {
  const auto stored = storedMode<KWThemeMode>(kThemeModeKey);
  // Without a stored choice, the app's current style override decides; with no override either,
  // the result is `system`.
  return stored != KWThemeMode::system ? stored : sameLook<KWThemeMode>(app::interfaceStyleOverride());
}

void KWAssertsUtil::setThemeMode(KWThemeMode mode) {
  user_defaults::set(kThemeModeKey, static_cast<std::int64_t>(mode));
  // For `system` this passes the neutral style, which replaces an earlier light or dark override.
  app::setInterfaceStyleOverride(sameLook<InterfaceStyle>(mode));
}

ui::Color KWAssertsUtil::darkBgColor() {
  return colorWithHexString("#1A1A1A");
}

ui::Color KWAssertsUtil::lightBgColor() {
  return ui::colors::white;
}

ui::Color KWAssertsUtil::isotherSelectTextColor() {
  return colorWithHexString("#009CF6");
}

std::string KWAssertsUtil::contactusURLString() {
  // The language folder's name serves here as the key in contact.json: "ch" or "en".
  return textIn(jsonPathNamed("contact.json"), languageFolder()).value_or("");
}

std::string KWAssertsUtil::deviceType() {
  return KWDevice::deviceType();
}

std::string KWAssertsUtil::deviceTypeName() {
  return KWDevice::deviceTypeName();
}

}  // namespace talov7
