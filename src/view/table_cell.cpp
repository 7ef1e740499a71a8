/*
 * Builds a table row from a shade that shows selection, a content view with an optional label, and
 * a separator line. Setters that affect geometry only ask for a layout; layoutSubviews then places
 * the parts and takes separator defaults from the table above. Measuring and layout both use
 * effectiveMargins, so the label gets the width it was measured for.
 */
#include "talov7/view/table_cell.hpp"

#include <algorithm>
#include <utility>

#include "talov7/view/table_view.hpp"

namespace talov7::ui {
namespace {

constexpr Color kShade = Color::gray(0.5, 0.25);
constexpr auto kShadeFade = std::chrono::milliseconds(300);

}  // namespace

TableCell::TableCell(std::string reuseIdentifier) : reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(colors::surface);
  shade_->setBackgroundColor(kShade);
  shade_->setAlpha(0);
  contentView_->pinToSuperview();
  addSublayer(shade_);
  addSubview(contentView_);
  addSublayer(separator_);
}

const std::shared_ptr<Label>& TableCell::textLabel() {
  // The label is made on first request; until then a row measures its text as 0 high.
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

void TableCell::setLayoutMargins(Insets margins) {
  layoutMargins_ = margins;
  setNeedsLayout();
}

void TableCell::setPreservesSuperviewLayoutMargins(bool preserves) {
  preservesMargins_ = preserves;
  setNeedsLayout();
}

void TableCell::setSeparatorInset(Insets inset) {
  separatorInset_ = inset;
  setNeedsLayout();
}

void TableCell::setSelectionStyle(SelectionStyle style) {
  selectionStyle_ = style;
  // The cell can still be selected; it just does not show it.
  shade_->setHidden(style == SelectionStyle::none);
}

void TableCell::setSelected(bool selected, bool animated) {
  selected_ = selected;
  // A fade still running would otherwise go on over the new value.
  if (!animated) shade_->removeAllAnimations();
  animate(animated ? kShadeFade : Duration::zero(), [&] { shade_->setAlpha(selected ? 1 : 0); });
}

Insets TableCell::effectiveMargins() const {
  if (!preservesMargins_) return layoutMargins_;
  // Only the sides are raised to the table's margin; larger ones stay.
  return {layoutMargins_.top, std::max(layoutMargins_.left, kTableMargin), layoutMargins_.bottom,
          std::max(layoutMargins_.right, kTableMargin)};
}

Size TableCell::sizeThatFits(Size limit) const {
  const Insets margins = effectiveMargins();
  const Size room{limit.width - margins.left - margins.right, kUnlimited};
  const double text = textLabel_ ? textLabel_->sizeThatFits(room).height : 0;
  return {limit.width, std::max(kStandardRowHeight, margins.top + text + margins.bottom)};
}

void TableCell::layoutSubviews() {
  shade_->setFrame(bounds());
  if (textLabel_) textLabel_->setFrame(effectiveMargins().within(contentView_->bounds()));
  if (const auto* table = dynamic_cast<const TableView*>(superview())) {
    // At a scale of 2 this is 0.5 units.
    const double onePixel = 1 / device::screen().scale;
    // The cell's own inset wins over the table's.
    const Rect line = separatorInset_.value_or(table->separatorInset()).within(bounds());
    separator_->setFrame({line.x, bounds().maxY() - onePixel, line.width, onePixel});
    separator_->setBackgroundColor(table->separatorColor());
  }
  View::layoutSubviews();
}

}  // namespace talov7::ui
