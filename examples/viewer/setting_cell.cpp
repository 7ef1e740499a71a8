/*
 * Shows one settings row: a title, a value and, at the right end, whatever the cell type calls
 * for. The subviews are made once in cellLoadSubViews and filled from the current row in
 * cellWillAppear, while layoutSubviews and draw ask the row again for its type. A tap on the
 * switch goes to the row first, and the switch then shows what the row holds.
 */
#include "setting_cell.hpp"

#include <algorithm>
#include <cmath>

namespace viewer {
namespace {

constexpr double kMargin = 16;
constexpr double kGap = 8;
constexpr double kMarkWidth = 10;

/// Of what stands at the right end: nothing, an arrow, a switch or a tick, by `TQSettingCellType`.
constexpr double kAccessoryWidths[] = {0, kGap + kMarkWidth, kGap + Switch::kSize.width, kGap + kMarkWidth};

}  // namespace

void SettingCell::cellLoadSubViews() {
  KWBaseTableItemCell::cellLoadSubViews();
  setBackgroundColor(kCard);
  title_ = add<ui::Label>(*contentView(), {});
  value_ = add<ui::Label>(*contentView(), {});
  value_->setTextAlignment(ui::TextAlignment::right);
  switch_ = add<Switch>(*contentView(), {});
  switch_->setAction(ui::ControlEvent::touchUpInside, [this] { flipSwitch(); });
}

void SettingCell::cellWillAppear() {
  // A missing title or value becomes an empty text, which replaces whatever the label showed
  // before.
  title_->setStyledText(row()->title().value_or(ui::StyledText()));
  value_->setStyledText(row()->value().value_or(ui::StyledText()));
  switch_->setHidden(row()->cellType() != TQSettingCellType::toggle);
  switch_->setSelected(row()->isOn());
  setSelectionStyle(row()->cellClickHandler() ? SelectionStyle::shaded : SelectionStyle::none);
  setNeedsLayout();
  setNeedsDisplay();
}

void SettingCell::flipSwitch() {
  // Holds the row for the whole method, so that the handler and the lines after it deal with the
  // same row even if the cell is given another one meanwhile.
  const auto flipped = row();
  // The row changes before its handler is called, because a handler such as the one from
  // tieToStore reads the new value from the row.
  flipped->setOn(!flipped->isOn());
  if (const auto handler = flipped->switchClickHandler()) handler(flipped, {});
  // Read back from the row, since the handler may have changed it again.
  switch_->setSelected(flipped->isOn());
  ui::animate(Switch::kGlide, [this] { switch_->layoutIfNeeded(); });
}

void SettingCell::layoutSubviews() {
  KWBaseTableItemCell::layoutSubviews();
  const Rect inner = bounds().inset(kMargin, 0);
  // The cell type is the index into kAccessoryWidths, so that table must keep the order of the
  // enumerators. In a cell 332 wide, a `tap` row has 300 inside the margins and 300 - 18 = 282 for
  // its texts.
  const double room = inner.width - kAccessoryWidths[static_cast<std::size_t>(row()->cellType())];
  const double titleWidth = std::min(title_->sizeThatFits({}).width, room);
  title_->setFrame({inner.x, 0, titleWidth, inner.height});
  // The title is served first and the value gets the rest. With 282 to share, a title of 100
  // leaves 174; a title of 280 would leave -6, which becomes 0.
  value_->setFrame({inner.x + titleWidth + kGap, 0, std::max(room - titleWidth - kGap, 0.0), inner.height});
  switch_->setFrame({inner.maxX() - Switch::kSize.width,
                     std::round((inner.height - Switch::kSize.height) / 2), Switch::kSize.width,
                     Switch::kSize.height});
}

void SettingCell::draw(ui::Painter& painter, Rect bounds) {
  // The centre of the strip that layoutSubviews keeps free: 16 + 5 = 21 from the right edge.
  const Point mark{bounds.maxX() - kMargin - kMarkWidth / 2, bounds.center().y};
  if (row()->cellType() == TQSettingCellType::tap) drawIcon(painter, Icon::forward, mark, kFaintInk);
  if (row()->selected()) drawIcon(painter, Icon::tick, mark, kAccent);
}

}  // namespace viewer
