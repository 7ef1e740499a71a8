/*
 * Keeps button titles and label texts in the current language. Each `kw_` setter stores its key or
 * format in an attachment of the view, shows the translation at once and subscribes the view to
 * the language notification. When that arrives, `languageChanged` reads the stored keys back and
 * sets the texts anew.
 */
#include "talov7/support/localized_views.hpp"

#include <utility>

#include "talov7/platform/notifications.hpp"
#include "talov7/support/asserts_util.hpp"

namespace talov7 {
namespace {

struct TitleKeys {
  std::map<ui::ControlState, std::string> byState;
};

/// Attached to a view, so that the registration ends with it.
struct LanguageObserver {
  notifications::Subscription subscription;
};

template <typename Control>
void followLanguage(Control& control) {
  // Assigning replaces the view's earlier subscription, so calling a setter repeatedly leaves one
  // observer and not several.
  control.template attachment<LanguageObserver>().subscription = notifications::observe(
      KWLanguageChangedNotification, [&control](const std::any&) { languageChanged(control); });
}

/// A translation is data, so it never goes to `printf` as a format.
std::string filled(std::string_view format, std::string_view argument) {
  // The first placeholder takes the argument and leaves it empty for later ones, while "%%"
  // becomes a single percent sign: "%s of %s, 5%%" with "3" gives "3 of , 5%".
  std::string text;
  while (!format.empty()) {
    const std::string_view pair = format.substr(0, 2);
    const bool isPlaceholder = pair == "%s" || pair == "%@";
    text += isPlaceholder ? std::exchange(argument, {}) : format.substr(0, 1);
    format.remove_prefix(isPlaceholder || pair == "%%" ? 2 : 1);
  }
  return text;
}

std::string formattedText(const KWLocalString& source) {
  return filled(KWAssertsUtil::localizedStringForKey(source.formatter), source.texts);
}

}  // namespace

void kw_setTitle(ui::Button& button, const std::string& key, ui::ControlState state) {
  // States add up: a key for one state leaves those of the others in place, and `languageChanged`
  // goes through them all.
  button.attachment<TitleKeys>().byState[state] = key;
  button.setTitle(KWAssertsUtil::localizedStringForKey(key), state);
  followLanguage(button);
}

const std::map<ui::ControlState, std::string>& states(ui::Button& button) {
  return button.attachment<TitleKeys>().byState;
}

void setStates(ui::Button& button, std::map<ui::ControlState, std::string> keys) {
  // Only the stored keys change. Titles on display stay as they are until `languageChanged` runs,
  // and no subscription is made here.
  button.attachment<TitleKeys>().byState = std::move(keys);
}

void kw_setText(ui::Label& label, const std::string& key) {
  KWLocalString& source = localString(label);
  // The formatter is emptied because `languageChanged` decides by which field is filled.
  // `kw_setTextFormatter` empties the key for the same reason.
  source = {key, "", source.texts};
  label.setText(KWAssertsUtil::localizedStringForKey(source.key));
  followLanguage(label);
}

void kw_setTextFormatter(ui::Label& label, const std::string& formatter, const std::string& texts) {
  KWLocalString& source = localString(label);
  source = {"", formatter, texts};
  label.setText(formattedText(source));
  followLanguage(label);
}

KWLocalString& localString(ui::Label& label) {
  return label.attachment<KWLocalString>();
}

void languageChanged(ui::Button& button) {
  for (const auto& [state, key] : states(button))
    button.setTitle(KWAssertsUtil::localizedStringForKey(key), state);
}

void languageChanged(ui::Label& label) {
  const KWLocalString& source = localString(label);
  if (!source.formatter.empty()) label.setText(formattedText(source));
  // Comes second, so if both fields were filled through `localString`, the key would prevail.
  if (!source.key.empty()) label.setText(KWAssertsUtil::localizedStringForKey(source.key));
}

}  // namespace talov7
