#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "talov7/platform/files.hpp"
#include "talov7/platform/image.hpp"
#include "talov7/support/codes.hpp"
#include "talov7/view/color.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// The user defaults key of the language mode.
inline constexpr const char* KWAssetsLanguageSaveModeKey = "KWAssetsLanguageSaveModeKey";

/// Posted without info, on the setter's thread, whenever the language mode is set.
inline constexpr const char* KWLanguageChangedNotification = "LanguageChangedNotification";

/// The SDK's resources, language and theme. Queries may come from any thread; the language and the theme
/// are set on the main thread, because views follow them at once.
class KWAssertsUtil {
 public:
  KWAssertsUtil() = delete;

  // Places in the resource bundle, whether or not a file is there; nothing while the bundle cannot be
  // found. <lang> is "ch" when the effective language is Chinese, and else "en".

  /// bin/<name>
  static std::optional<Path> binPathNamed(std::string_view name);
  /// bin/high/<name> or bin/low/<name>
  static std::optional<Path> binPathNamed(std::string_view name, bool gainHigh);
  /// json/<name>
  static std::optional<Path> jsonPathNamed(std::string_view name);
  /// file/<name>
  static std::optional<Path> fileNamed(std::string_view name);
  /// file/<name>/<lang>/<name>.html
  static std::optional<Path> settingWebfileNamed(std::string_view name);
  /// The folder "file".
  static std::optional<Path> fileDocumentBundle();
  /// file/animation/<name>
  static std::optional<Path> animationFileNamed(std::string_view name);
  /// file/docx_template/<lang>/<name>.docx
  static std::optional<Path> docxTemplateNamed(std::string_view name);
  /// localized/zh-Hans.lproj or localized/en.lproj
  static std::optional<Path> localizationBundle();

  /// The image launcher/<lang>/<name>, or launcher/<lang>_8/<name> on a screen without a notch.
  static std::optional<Image> imageLauncherNamed(std::string_view name);

  /// The image image/<pattern1 or pattern2>/<light or dark>/<name>. Nothing when it is missing, and for
  /// any other pattern or theme.
  static std::optional<Image> imageNamed(std::string_view name, KWThemeMode themeModel = KWThemeMode::light);

  /// The image set: 0 (at start) for pattern1, 1 for pattern2.
  static std::uint64_t pattern();
  static void setPattern(std::uint64_t pattern);

  /// The system's language tag, such as "zh-Hans-CN".
  static std::string preferredLanguage();

  /// The stored mode. Setting it writes the user defaults and posts `KWLanguageChangedNotification`.
  static KWAssetsLanguageMode assetsLanguageMode();
  static void setAssetsLanguageMode(KWAssetsLanguageMode mode);

  /// The effective language: the stored mode, with `system` resolved to Chinese or English.
  static KWAssetsLanguageMode preferredAssetsLanguageMode();

  /// The text of the key (the Chinese source text) in the effective language, from <table>.json of the
  /// `localizationBundle`, by default Localizable.json. Without an entry: `value`, or the key if that is
  /// empty.
  static std::string localizedStringForKey(std::string_view key, std::string_view value = {},
                                           std::string_view table = {});

  /// The stored theme; for `system`, the app's style override if it has one. Setting it writes the user
  /// defaults and sets that override.
  static KWThemeMode themeMode();
  static void setThemeMode(KWThemeMode mode);

  /// The backgrounds of the dark and the light theme, and the text colour of a selected isotherm.
  static ui::Color darkBgColor();
  static ui::Color lightBgColor();
  static ui::Color isotherSelectTextColor();

  /// The maker's contact page in the effective language, from json/contact.json; empty without it.
  static std::string contactusURLString();

  /// The marketing name of the device, as `KWDevice` gives it.
  static std::string deviceType();
  static std::string deviceTypeName();
};

}  // namespace talov7
#pragma GCC visibility pop
