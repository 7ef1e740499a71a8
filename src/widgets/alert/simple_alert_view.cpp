#include "talov7/widgets/alert/simple_alert_view.hpp"

#include <algorithm>
#include <utility>

namespace talov7 {
namespace {

constexpr double kTitleFontSize = 16;
constexpr double kMessageFontSize = 14;
constexpr ui::Color kButtonColor = ui::Color::rgb(0, 0.5, 1);
constexpr ui::Color kPressedButtonColor = ui::Color::gray(0.2, 0.5);

/// Around the labels and between them.
constexpr double kSpacing = 10;

/// How much narrower the labels stay than the widest card.
constexpr double kTextMargins = 40;

/// The most that title and message take together, with two spacings.
constexpr double kGreatestTextHeight = 190;

/// Added to the height of a wrapped message.
constexpr double kWrapAllowance = 2;

}  // namespace

std::shared_ptr<KWAlertView> KWAlertView::showAlertWithTitle(std::string title, std::string message,
                                                             const Customization& customization,
                                                             Completion completion,
                                                             const std::vector<std::string>& buttonTitles) {
  std::shared_ptr<KWAlertView> alert =
      std::make_shared<PZSimpleAlertView>(std::move(title), std::move(message), buttonTitles);
  alert->present(customization, std::move(completion));
  return alert;
}

PZSimpleAlertView::PZSimpleAlertView(std::string title, std::string message,
                                     const std::vector<std::string>& buttonTitles) {
  textLabel_->setStyledText({std::move(title), ui::Font::boldSystem(kTitleFontSize), ui::colors::black});
  detailTextLabel_->setStyledText(
      {std::move(message), ui::Font::system(kMessageFontSize), ui::colors::black});
  detailTextLabel_->setNumberOfLines(0);
  PZSimpleAlertView::buildUI();
  for (const std::string& buttonTitle : buttonTitles) addButtonWithTitle(buttonTitle);
}

std::int64_t PZSimpleAlertView::addButtonWithTitle(std::string title) {
  const auto button = std::make_shared<ui::Button>();
  button->setTitle(std::move(title));
  button->setTitleColor(kButtonColor);
  button->setTitleColor(kPressedButtonColor, ui::ControlState::highlighted);
  button->sizeToFit();

  Buttons row = buttons();
  row.push_back(button);
  setButtons(std::move(row));
  return std::ssize(buttons()) - 1;
}

void PZSimpleAlertView::buildUI() {
  if (customView()) return KWAlertView::buildUI();
  const auto content = std::make_shared<ui::View>();
  content->addSubview(textLabel_);
  content->addSubview(detailTextLabel_);
  setCustomView(content);
}

void PZSimpleAlertView::layoutSubviews() {
  // Content that the host has put in place of the labels keeps its own size.
  ui::View* content = customView().get();
  if (content == nullptr || textLabel_->superview() != content) return KWAlertView::layoutSubviews();

  const double widest = std::max(0.0, device::screen().size.width - kScreenMargins - kTextMargins);
  Size title = textLabel_->sizeThatFits({});
  title.width = std::min(title.width, widest);

  const ui::StyledText& text = detailTextLabel_->styledText();
  Size message = ui::measureText(text.text, text.font, {.maxLines = 1});
  if (message.width > widest || text.text.find_first_of("\r\n") != std::string::npos) {
    message =
        ui::measureText(text.text, text.font, {{widest, kGreatestTextHeight - title.height - 2 * kSpacing}});
    message.height += kWrapAllowance;
  }

  const Size size{std::max(title.width, message.width) + 2 * kSpacing,
                  title.height + message.height + 3 * kSpacing};
  content->setBounds({0, 0, size.width, size.height});
  textLabel_->setFrame({(size.width - title.width) / 2, kSpacing, title.width, title.height});
  detailTextLabel_->setFrame({(size.width - message.width) / 2, size.height - kSpacing - message.height,
                              message.width, message.height});
  KWAlertView::layoutSubviews();
}

}  // namespace talov7
