// A table's layout, cell reuse, scrolling and selection.

#include "talov7/view/table_view.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "view/row_animation.hpp"

namespace talov7::ui {
namespace {

constexpr double kIndicatorWidth = 3;
constexpr double kIndicatorMargin = 3;
constexpr double kShortestIndicator = 24;
constexpr Color kIndicatorColor = Color::gray(0.5, 0.55);

/// A header or footer lower than this only stands for "none", and gets no view.
constexpr double kLeastVisibleHeight = 0.01;

/// A delegate may change the table whenever a row comes into sight; this ends one that always does.
constexpr int kMostReloads = 8;

double validHeight(double height) {
  return height >= kLeastVisibleHeight ? height : 0;
}

}  // namespace

double TableDelegate::heightForRow(TableView& table, IndexPath /*path*/) {
  return table.rowHeight();
}

TableView::TableView(Rect frame) : View(frame) {
  setBackgroundColor(colors::background);
  setClipsToBounds(true);
  scrollIndicator_->setBackgroundColor(kIndicatorColor);
  scrollIndicator_->setCornerRadius(kIndicatorWidth / 2);
  addSublayer(scrollIndicator_);
  pan_ = std::make_shared<PanRecognizer>([this](PanRecognizer& pan) {
    const double distance = pan.translation(this).y;
    pan.resetTranslation();
    setContentOffset(contentOffset() - distance);
  });
  addGestureRecognizer(pan_);
}

void TableView::setDelegate(TableDelegate* delegate) {
  delegate_ = delegate != nullptr ? delegate->tableAnchor_.link() : Link<TableDelegate>();
  // Another delegate may mean other classes of cell by the same identifiers.
  for (Slot& slot : slots_) vacate(slot);
  spareCells_.clear();
  reloadData();
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  reloadData();
}

void TableView::replaceEndView(std::shared_ptr<View>& current, std::shared_ptr<View> view) {
  if (current) current->removeFromSuperview();
  current = std::move(view);
  insertSubviewAtBack(current);
  setNeedsLayout();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  replaceEndView(headerView_, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  replaceEndView(footerView_, std::move(view));
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  for (const auto& view : subviews()) view->setNeedsLayout();
}

void TableView::setSeparatorInset(Insets inset) {
  separatorInset_ = inset;
  for (const auto& view : subviews()) view->setNeedsLayout();
}

void TableView::registerCell(std::string identifier, CellFactory factory) {
  factories_[std::move(identifier)] = std::move(factory);
}

std::shared_ptr<TableCell> TableView::dequeueReusableCell(const std::string& identifier) {
  if (auto spare = spareCells_.extract(identifier)) return std::move(spare.mapped());
  const auto factory = factories_.find(identifier);
  auto cell = factory != factories_.end() && factory->second ? factory->second() : nullptr;
  if (cell) cell->setReuseIdentifier(identifier);
  return cell;
}

void TableView::reloadData() {
  select(std::nullopt, false);
  stale_ = true;
  setNeedsLayout();
}

std::vector<TableView::Slot> TableView::surveySlots() {
  std::vector<Slot> slots;
  TableDelegate* source = delegate();
  const std::size_t sections = source != nullptr ? source->numberOfSections(*this) : 0;
  for (std::size_t section = 0; section < sections; ++section) {
    slots.push_back({Role::header, {section, 0}, validHeight(source->heightForHeader(*this, section))});
    const std::size_t rows = source->numberOfRows(*this, section);
    for (std::size_t row = 0; row < rows; ++row) {
      const double height = source->heightForRow(*this, {section, row});
      slots.push_back({Role::row, {section, row}, height < 0 ? kStandardRowHeight : validHeight(height)});
      slots.back().estimated = height < 0;
    }
    slots.push_back({Role::footer, {section, 0}, validHeight(source->heightForFooter(*this, section))});
  }
  return slots;
}

TableView::Slot* TableView::find(std::vector<Slot>& slots, Role role, IndexPath path) {
  const auto order = [](const Slot& slot) { return std::tuple(slot.path.section, slot.role, slot.path.row); };
  const auto wanted = std::tuple(path.section, role, path.row);
  const auto found = std::partition_point(slots.begin(), slots.end(),
                                          [&](const Slot& slot) { return order(slot) < wanted; });
  return found != slots.end() && order(*found) == wanted ? &*found : nullptr;
}

void TableView::boundsChanged(Rect oldBounds) {
  // Heights and header views were made for the old width.
  if (bounds().width != oldBounds.width) stale_ = true;
  View::boundsChanged(oldBounds);
}

void TableView::layoutSubviews() {
  if (arranging_) return;
  int reloads = 0;
  do {
    if (std::exchange(stale_, false)) {
      for (Slot& slot : slots_) vacate(slot);
      slots_ = surveySlots();
    }
    arrange(RowAnimation::none);
  } while (stale_ && ++reloads < kMostReloads);
  View::layoutSubviews();
}

void TableView::arrange(RowAnimation animation) {
  arranging_ = true;
  placeSlots(animation);
  const double offset = contentOffset();
  scrollTo(offset);
  if (contentOffset() != offset) placeSlots(animation);
  placeScrollIndicator();
  arranging_ = false;
}

void TableView::placeSlots(RowAnimation animation) {
  const Rect sight = bounds();
  double top = 0;
  const auto placeEndView = [&](const std::shared_ptr<View>& view) {
    if (!view) return;
    view->setFrame({0, top, sight.width, view->bounds().height});
    top += view->bounds().height;
  };
  const auto isInSight = [&](double from, double height) {
    return height > 0 && from < sight.maxY() && from + height > sight.y;
  };

  // Cells that have scrolled away are freed first, for the rows that are coming.
  for (Slot& slot : slots_) {
    if (slot.inSight && !isInSight(slot.top, slot.height)) vacate(slot);
  }
  placeEndView(headerView_);
  for (Slot& slot : slots_) {
    slot.top = top;
    const bool arriving = !slot.inSight && isInSight(top, slot.height);
    if (arriving) fill(slot);
    if (animation == RowAnimation::none && !isInSight(top, slot.height)) vacate(slot);
    const Rect frame{0, top, sight.width, slot.height};
    top += slot.height;
    if (!slot.view) continue;
    if (arriving && animation != RowAnimation::none) {
      slot.view->setFrame(offstage(frame, animation));
      slot.view->setAlpha(0);
    }
    animate(durationOf(animation), [&] {
      slot.view->setFrame(frame);
      if (arriving && animation != RowAnimation::none) slot.view->setAlpha(1);
    });
  }
  placeEndView(footerView_);
  contentHeight_ = top;
}

void TableView::placeScrollIndicator() {
  const Rect sight = bounds();
  const double range = contentHeight_ - sight.height;
  scrollIndicator_->setHidden(!scrollEnabled() || range < 1);
  if (scrollIndicator_->hidden()) return;
  const Rect track = sight.inset(kIndicatorMargin, kIndicatorMargin);
  const double length = std::max(kShortestIndicator, track.height * sight.height / contentHeight_);
  scrollIndicator_->setFrame({track.maxX() - kIndicatorWidth,
                              track.y + (track.height - length) * sight.y / range, kIndicatorWidth, length});
}

void TableView::fill(Slot& slot) {
  slot.inSight = true;
  TableDelegate* source = delegate();
  // Once the model has changed, this slot's path may no longer be in it.
  if (source == nullptr || stale_) return;
  if (slot.role == Role::header) {
    slot.view = source->viewForHeader(*this, slot.path.section);
  } else if (slot.role == Role::footer) {
    slot.view = source->viewForFooter(*this, slot.path.section);
  } else if (const auto cell = source->cellForRow(*this, slot.path)) {
    if (std::exchange(slot.estimated, false)) {
      slot.height = validHeight(cell->sizeThatFits({bounds().width, kUnlimited}).height);
    }
    slot.view = cell;
    cell->setFrame({0, slot.top, bounds().width, slot.height});
    cell->setSelected(selectedRow_ == slot.path, false);
    source->willDisplayCell(*this, *cell, slot.path);
  }
  insertSubviewAtBack(slot.view);
}

void TableView::vacate(Slot& slot) {
  slot.inSight = false;
  const auto view = std::exchange(slot.view, nullptr);
  if (!view) return;
  view->removeAllAnimations();
  view->removeFromSuperview();
  const auto cell = slot.role == Role::row ? std::static_pointer_cast<TableCell>(view) : nullptr;
  if (cell && !cell->reuseIdentifier().empty()) spareCells_.emplace(cell->reuseIdentifier(), cell);
}

double TableView::contentHeight() {
  layoutIfNeeded();
  return contentHeight_;
}

void TableView::scrollTo(double offset) {
  const Rect sight = bounds();
  offset = std::max(0.0, std::min(offset, contentHeight_ - sight.height));
  setBounds({sight.x, offset, sight.width, sight.height});
}

void TableView::setContentOffset(double offset) {
  layoutIfNeeded();
  const double before = contentOffset();
  scrollTo(offset);
  if (contentOffset() != before && delegate() != nullptr) delegate()->didScroll(*this);
}

void TableView::scrollWheel(Point delta) {
  if (!scrollEnabled()) return View::scrollWheel(delta);
  setContentOffset(contentOffset() + delta.y);
}

std::shared_ptr<TableCell> TableView::cellForRow(IndexPath path) {
  layoutIfNeeded();
  const Slot* slot = find(slots_, Role::row, path);
  return slot != nullptr ? std::static_pointer_cast<TableCell>(slot->view) : nullptr;
}

std::vector<std::shared_ptr<TableCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableCell>> cells;
  for (const Slot& slot : slots_) {
    if (slot.role == Role::row && slot.view) cells.push_back(std::static_pointer_cast<TableCell>(slot.view));
  }
  return cells;
}

std::optional<Rect> TableView::rectForRow(IndexPath path) {
  layoutIfNeeded();
  const Slot* slot = find(slots_, Role::row, path);
  if (slot == nullptr) return std::nullopt;
  return Rect{0, slot->top, bounds().width, slot->height};
}

std::optional<IndexPath> TableView::rowAt(Point point) {
  layoutIfNeeded();
  for (const Slot& slot : slots_) {
    if (slot.role == Role::row && Rect{0, slot.top, bounds().width, slot.height}.contains(point)) {
      return slot.path;
    }
  }
  return std::nullopt;
}

void TableView::select(std::optional<IndexPath> path, bool animated) {
  const auto show = [&](std::optional<IndexPath> row, bool selected) {
    const Slot* slot = row ? find(slots_, Role::row, *row) : nullptr;
    if (slot != nullptr && slot->view) static_cast<TableCell&>(*slot->view).setSelected(selected, animated);
  };
  pressed_ = false;
  show(std::exchange(selectedRow_, path), false);
  show(path, true);
}

void TableView::deselectRow(IndexPath path, bool animated) {
  if (selectedRow_ == path) select(std::nullopt, animated);
}

void TableView::touchesBegan(const Touch& touch) {
  const auto row = rowAt(touch.location(this));
  if (!row) return;
  select(row, false);
  pressed_ = true;
}

void TableView::touchesMoved(const Touch& touch) {
  if (rowAt(touch.location(this)) != selectedRow_) touchesCancelled(touch);
}

void TableView::touchesEnded(const Touch& /*touch*/) {
  if (std::exchange(pressed_, false) && selectedRow_ && delegate() != nullptr) {
    delegate()->didSelectRow(*this, *selectedRow_);
  }
}

void TableView::touchesCancelled(const Touch& /*touch*/) {
  if (pressed_) select(std::nullopt, false);
}

}  // namespace talov7::ui
