/*
 * Turns bilingual texts and temperatures into strings, and gives labels and cards their common
 * look. A text takes the language of the moment at which it is localized, so only a label filled
 * through setText follows a later change.
 */
#include "style.hpp"

#include <array>
#include <cstdio>

#include <talov7/client/client.hpp>
#include <talov7/platform/notifications.hpp>
#include <talov7/support/asserts_util.hpp>

namespace viewer {
namespace {

// Attached to the label, so that the subscription, whose handler refers to that label, is kept
// with it.
struct LanguageWatch {
  notifications::Subscription changes;
};

}  // namespace

std::string Text::localized() const {
  return KWAssertsUtil::preferredAssetsLanguageMode() == KWAssetsLanguageMode::chinese ? chinese : english;
}

void setText(ui::Label& label, Text text) {
  label.setText(text.localized());
  // Assigning drops the earlier subscription. Otherwise a label given a second text would have two
  // handlers at the next change of language, and the old text could win.
  label.attachment<LanguageWatch>().changes = notifications::observe(
      KWLanguageChangedNotification, [&label, text](const std::any&) { label.setText(text.localized()); });
}

std::string decimalText(double number) {
  std::array<char, 32> text{};
  // Rounds, so 36.66 gives "36.7"; a text of more than 31 characters would be cut off.
  std::snprintf(text.data(), text.size(), "%.1f", number);
  return text.data();
}

std::string temperatureText(float celsius) {
  return decimalText(TQClient::client().convertCTempToSettingTemp(celsius)) + TQClient::tempUnit();
}

std::shared_ptr<ui::Label> addLabel(ui::View& parent, Rect frame, ui::Font font, const ui::Color& color,
                                    ui::TextAlignment alignment) {
  auto label = add<ui::Label>(parent, frame);
  label->setFont(std::move(font));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  return label;
}

void makeCard(ui::View& view) {
  view.setBackgroundColor(kCard);
  view.setCornerRadius(kCornerRadius);
}

}  // namespace viewer
