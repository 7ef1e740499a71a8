/*
 * Shows the temperatures of one kind of item in a small table, with a section per item: its name
 * as the header, then one row for a dot or three for other items. setDatas stores the item views,
 * fits the table's height to them and reloads; the table, being its own delegate, then builds
 * headers and cells from that list. A touch on a cell runs its tap block, which finds the item
 * again and hands it to the tqDelegate.
 */
#include "talov7/widgets/canvas/result_view.hpp"

#include <cmath>

#include "platform/text.hpp"
#include "talov7/support/device.hpp"
#include "widgets/canvas/callback.hpp"

namespace talov7 {
namespace {

// Before `KWSmallScreenRadio`.
constexpr double kRowHeight = 14;
constexpr double kHeaderHeight = 12;
constexpr double kHeaderTextWidth = 100;
constexpr double kFontSize = 12;
constexpr double kIndent = 10;

constexpr double kCornerRadius = 4;
constexpr ui::Color kBackground = ui::colors::black.withAlpha(0.1);
constexpr const char* kCellIdentifier = "TQCanvasTempResultViewCell";

// These numbers are the row positions within a section, so they must run from 0 to kLineRowCount -
// 1.
constexpr std::int64_t kMaximumRow = 0;
constexpr std::int64_t kAverageRow = 1;
constexpr std::int64_t kMinimumRow = 2;
constexpr std::size_t kLineRowCount = 3;

struct SmallPhone {
  std::string_view name;
  double factor;
};

// Names are compared in full, so the order of the entries does not matter and "iPhone 6 Plus" does
// not match "iPhone 6".
constexpr SmallPhone kSmallPhones[] = {
    {"iPhone 5s", 0.55},     {"iPhone SE", 0.55},      {"iPhone 6", 0.67},      {"iPhone 7", 0.67},
    {"iPhone 8", 0.67},      {"iPhone 6s", 0.67},      {"iPhone 6 Plus", 0.75}, {"iPhone 7 Plus", 0.75},
    {"iPhone 8 Plus", 0.75}, {"iPhone 6s Plus", 0.75},
};

float temperatureOf(const std::shared_ptr<TQCanvasItemDot>& dot) {
  // A line without this dot shows 0.0.
  return dot ? dot->pointTemp() : 0;
}

}  // namespace

double KWSmallScreenRadio(double size) {
  const std::string name = KWDevice::deviceTypeName();
  for (const SmallPhone& phone : kSmallPhones) {
    if (phone.name == name) return size * phone.factor;
  }
  // A device that is not listed keeps the full size; on one with the factor 0.55, a row of 14
  // becomes 7.7.
  return size;
}

ui::View* TQTempResultContainerView::hitTest(Point point) {
  ui::View* hit = View::hitTest(point);
  // The container covers the whole host, so it must not take touches itself: those between the
  // tables go on to the canvas below, those on a table reach the table.
  return hit != this ? hit : nullptr;
}

TQCanvasTempResultViewCell::TQCanvasTempResultViewCell(std::string reuseIdentifier)
    : TableCell(std::move(reuseIdentifier)) {
  setBackgroundColor(ui::colors::clear);
  setSelectionStyle(SelectionStyle::none);
  setPreservesSuperviewLayoutMargins(false);

  desLabel_->setFont(ui::Font::named("Courier", KWSmallScreenRadio(kFontSize)));
  desLabel_->setTextColor(ui::colors::white);
  desLabel_->pinToSuperview({0, KWSmallScreenRadio(kIndent), 0, 0});
  contentView()->addSubview(desLabel_);

  // The button fills the cell and is added after the label, so it lies on top and takes the touch
  // before row selection does.
  tapButton_->setAction(ui::ControlEvent::touchDown, [this] { actionForTap(); });
  tapButton_->pinToSuperview();
  contentView()->addSubview(tapButton_);
}

void TQCanvasTempResultViewCell::setItem(const TQCanvasItemBase& item) {
  const auto show = [&](const std::optional<std::string>& caption, float temperature) {
    desLabel_->setText(caption.value_or("") + showTempFromFloatTemp(temperature) +
                       item.tempUnit().value_or(""));
  };
  if (const auto* dot = dynamic_cast<const TQCanvasItemDot*>(&item)) {
    show(item.resultPointTempPre(), dot->pointTemp());
  } else if (const auto* line = dynamic_cast<const TQCanvasItemLine*>(&item)) {
    // row_ picks the value, so setRow must come before setItem. A dot has a single row and ignores
    // it.
    if (row_ == kMaximumRow) show(item.resultMaxTempPre(), temperatureOf(line->maxTempDot()));
    if (row_ == kAverageRow) show(item.resultAverageTempPre(), line->averageTemp());
    if (row_ == kMinimumRow) show(item.resultMinTempPre(), temperatureOf(line->minTempDot()));
  }
}

std::string TQCanvasTempResultViewCell::showTempFromFloatTemp(float temperature) {
  // Rounds halves away from zero before formatting: 0.25 becomes 0.3, whereas the format alone
  // would print 0.2.
  return formatText("%.1f", static_cast<double>(std::round(temperature * 10) / 10));
}

void TQCanvasTempResultViewCell::actionForTap() {
  callIfSet(tapBlock_);
}

TQCanvasTempResultView::TQCanvasTempResultView(Rect frame) : TableView(frame) {
  setDelegate(this);
  setRowHeight(KWSmallScreenRadio(kRowHeight));
  setCornerRadius(kCornerRadius);
  // No scrolling is needed, because setDatas makes the table tall enough for its content.
  setScrollEnabled(false);
  setSeparatorInset({});
  setSeparatorColor(ui::colors::clear);
  setBackgroundColor(kBackground);
  registerCell(kCellIdentifier, [] { return std::make_shared<TQCanvasTempResultViewCell>(); });
}

void TQCanvasTempResultView::setDatas(Datas datas) {
  datas_ = std::move(datas);
  // Each item gets a row's height for its name.
  const std::size_t rowsPerItem =
      1 + (std::dynamic_pointer_cast<TQCanvasItemLine>(itemAt(0)) ? kLineRowCount : 1);
  // The first item decides for the whole list, which therefore must hold a single kind. Two lines
  // need 2 * (1 + 3) = 8 rows, or 112 points at the unscaled height of 14. A header takes 12 of
  // its 14, which leaves a little room.
  const std::size_t rows = datas_.empty() ? 1 : datas_.size() * rowsPerItem;
  setFrame({frame().x, frame().y, frame().width, rowHeight() * static_cast<double>(rows)});
  reloadData();
}

void TQCanvasTempResultView::setTqDelegate(TQCanvasTempResultViewDelegate* delegate) {
  // Stores a link and not the bare pointer, so that a tap after the delegate's end finds null.
  tqDelegate_ =
      delegate != nullptr ? delegate->resultAnchor_.link() : ui::Link<TQCanvasTempResultViewDelegate>();
}

std::shared_ptr<TQCanvasItemBase> TQCanvasTempResultView::itemAt(std::size_t section) const {
  // Null stands for a section past the end, a missing view or a view without an item; callers
  // check for it.
  return section < datas_.size() && datas_[section] ? datas_[section]->item() : nullptr;
}

std::size_t TQCanvasTempResultView::numberOfSections(TableView& /*table*/) {
  return datas_.size();
}

std::size_t TQCanvasTempResultView::numberOfRows(TableView& /*table*/, std::size_t section) {
  return std::dynamic_pointer_cast<TQCanvasItemDot>(itemAt(section)) ? 1 : kLineRowCount;
}

std::shared_ptr<ui::TableCell> TQCanvasTempResultView::cellForRow(TableView& /*table*/, ui::IndexPath path) {
  const auto item = itemAt(path.section);
  if (!item) return nullptr;
  // The cast relies on kCellIdentifier being registered for this cell class alone.
  auto cell = std::static_pointer_cast<TQCanvasTempResultViewCell>(dequeueReusableCell(kCellIdentifier));
  cell->setRow(static_cast<std::int64_t>(path.row));
  cell->setTapBlock([link = anchor_.link(), path] {
    const TQCanvasTempResultView* table = link.get();
    if (table == nullptr || table->tqDelegate() == nullptr) return;
    // The item is looked up at the time of the tap, so after a reload the block gives the item now
    // in that section, or does nothing if there is none.
    if (const auto tapped = table->itemAt(path.section)) table->tqDelegate()->didSelectItem(tapped);
  });
  cell->setItem(*item);
  return cell;
}

double TQCanvasTempResultView::heightForHeader(TableView& /*table*/, std::size_t /*section*/) {
  return KWSmallScreenRadio(kHeaderHeight);
}

std::shared_ptr<ui::View> TQCanvasTempResultView::viewForHeader(TableView& table, std::size_t section) {
  const auto item = itemAt(section);
  const double height = heightForHeader(table, section);
  const auto name = std::make_shared<ui::Label>(
      Rect{KWSmallScreenRadio(kIndent), 0, KWSmallScreenRadio(kHeaderTextWidth), height});
  name->setStyledText(
      {item ? item->tagName() : "", ui::Font::system(KWSmallScreenRadio(kFontSize)), ui::colors::white});
  auto header = std::make_shared<ui::View>(Rect{0, 0, bounds().width, height});
  header->addSubview(name);
  return header;
}

void TQCanvasTempResultView::didSelectRow(TableView& /*table*/, ui::IndexPath path) {
  // Selection has no use here, since taps are reported through the cell's button.
  deselectRow(path, true);
}

}  // namespace talov7
