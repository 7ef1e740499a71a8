#pragma once

#include <map>
#include <string>

#include "talov7/view/button.hpp"
#include "talov7/view/label.hpp"

// Buttons and labels whose texts follow the language mode for as long as they live. Keys are those of
// `KWAssertsUtil::localizedStringForKey`. Main thread.

#pragma GCC visibility push(default)
namespace talov7 {

/// Gives the state the key's text as its title, now and after every change of language.
void kw_setTitle(ui::Button& button, const std::string& key,
                 ui::ControlState state = ui::ControlState::normal);

/// The key of each state's title. New keys show at the next `languageChanged`.
const std::map<ui::ControlState, std::string>& states(ui::Button& button);
void setStates(ui::Button& button, std::map<ui::ControlState, std::string> keys);

/// Shows the key's text, now and after every change of language.
void kw_setText(ui::Label& label, const std::string& key);

/// The same for the text of the key `formatter`, with `texts` in place of its "%s" or "%@" and a percent sign
/// for each "%%".
void kw_setTextFormatter(ui::Label& label, const std::string& formatter, const std::string& texts);

/// What a label's text is made from; the key or the formatter is empty. Changes show at the next
/// `languageChanged`.
struct KWLocalString {
  std::string key;
  std::string formatter;
  std::string texts;
};

KWLocalString& localString(ui::Label& label);

/// Makes the titles or the text anew in the effective language.
void languageChanged(ui::Button& button);
void languageChanged(ui::Label& label);

}  // namespace talov7
#pragma GCC visibility pop
