/*
 * Keeps a list of section models and answers a table view's questions about counts, cells, heights
 * and header or footer views from it. Edits without a row animation change the list alone; their
 * animated forms change the list first and then report the positions to the table view, so that
 * the two agree when it asks again. Lookups by index go through sectionAt and itemAtIndexPath,
 * which answer null for a place that does not exist, and the delegate methods turn that null into
 * an empty answer. Without a table view the list still changes and the report is left out.
 */
#include "talov7/widgets/table/data_binding.hpp"

#include <limits>
#include <map>

#include "talov7/support/asserts_util.hpp"
#include "widgets/table/list_edits.hpp"

namespace talov7 {
namespace {

constexpr double kTableHeaderHeight = 8;
constexpr ui::Color kTableHeaderColor = ui::Color::gray(250.0 / 255);

constexpr double kTitleMargin = 10;
constexpr double kTitleFontSize = 12;
constexpr double kFooterTitleWidth = 100;
constexpr ui::Color kDarkHeaderTitleColor = ui::colors::white.withAlpha(0.7);

// For a double, min() is the smallest positive normal value, about 2.2e-308, and not the most
// negative one. A height of 0 therefore becomes positive but invisible, while 30 stays 30.
double visibleOrLeast(double height) {
  return height != 0 ? height : std::numeric_limits<double>::min();
}

/// A section's header or footer; null without a title or a height.
std::shared_ptr<ui::View> titleView(const std::optional<std::string>& title, Size size, double titleWidth,
                                    const ui::Color& darkColor) {
  if (!title || size.height == 0) return nullptr;
  // A table 15 wide would give a header label 15 - 2 * 10 = -5 of width, hence the clamp to 0.
  const auto label =
      std::make_shared<ui::Label>(Rect{kTitleMargin, 0, std::max(0.0, titleWidth), size.height});
  label->setStyledText(
      {*title, ui::Font::system(kTitleFontSize), ui::Color::dynamic(ui::colors::gray, darkColor)});
  auto view = std::make_shared<ui::View>(Rect{0, 0, size.width, size.height});
  view->addSubview(label);
  return view;
}

}  // namespace

KWTableDataBinding::KWTableDataBinding(const std::shared_ptr<ui::TableView>& tableView)
    : tableView_(tableView) {
  if (tableView) tableView->setDelegate(this);
  setTableHeaderView(defaultTableHeaderView());
}

std::shared_ptr<ui::View> KWTableDataBinding::defaultTableHeaderView() {
  auto view = std::make_shared<ui::View>(Rect{0, 0, device::screen().size.width, kTableHeaderHeight});
  view->setBackgroundColor(kTableHeaderColor);
  return view;
}

void KWTableDataBinding::setTableHeaderView(std::shared_ptr<ui::View> view) {
  if (const auto table = tableView()) table->setTableHeaderView(std::move(view));
}

// Null stands both for an index past the end and for an empty place, so callers need a single
// check.
KWTableDataBinding::Section KWTableDataBinding::sectionAt(std::size_t index) const {
  return index < sections_.size() ? sections_[index] : nullptr;
}

KWTableItemSection::Item KWTableDataBinding::itemAtIndexPath(ui::IndexPath path) const {
  const Section section = sectionAt(path.section);
  return section && path.row < section->items().size() ? section->items()[path.row] : nullptr;
}

// The result follows the order of the list and not that of the argument. It has to be taken before
// an edit, since a removed section has no position left.
ui::IndexSet KWTableDataBinding::indexSetWithSections(const Sections& sections) const {
  return lists::positionsOf(sections_, sections);
}

// With 3 sections in the list and 2 to add, the positions are 3 and 4.
void KWTableDataBinding::addSections(const Sections& sections) {
  insertSections(sections, lists::positionsAfter(sections_.size(), sections.size()));
}

// Sections and indexes are paired in ascending order and the surplus of the longer one is ignored.
// Each index is a place in the finished list: x and y at {1, 3} turn a, b, c into a, x, b, y, c.
// The callback gives a section its way back to this binding, without which it could not find its
// own position.
void KWTableDataBinding::insertSections(const Sections& sections, const ui::IndexSet& indexes) {
  lists::insert(sections_, sections, indexes,
                [this](KWTableItemSection& section) { section.setDataBinding(this); });
}

// Occurrences outside the range stay. A removed section keeps its link to this binding, but its
// position() then finds nothing.
void KWTableDataBinding::removeSection(const Section& section, IndexRange range) {
  lists::removeInRange(sections_, section, range);
}

void KWTableDataBinding::removeSectionsInArray(const Sections& sections) {
  lists::remove(sections_, indexSetWithSections(sections));
}

// The range is cut to the list: location 2 and length 10 remove positions 2 and 3 of a list of 4.
void KWTableDataBinding::removeSectionInRange(IndexRange range) {
  lists::remove(sections_, lists::positionsIn(range, sections_.size()));
}

void KWTableDataBinding::removeSectionsAtIndexes(const ui::IndexSet& indexes) {
  lists::remove(sections_, indexes);
}

// The table view gets the indexes as they came, so they should name one non-null section each and
// lie within the grown list.
void KWTableDataBinding::insertSections(const Sections& sections, const ui::IndexSet& indexes,
                                        ui::RowAnimation animation) {
  insertSections(sections, indexes);
  if (const auto table = tableView()) table->insertSections(indexes, animation);
}

void KWTableDataBinding::addSections(const Sections& sections, ui::RowAnimation animation) {
  // The positions depend on the size before the insertion, so they are worked out first and then
  // serve both the list and the table view.
  insertSections(sections, lists::positionsAfter(sections_.size(), sections.size()), animation);
}

void KWTableDataBinding::deleteSectionsAtIndexSet(const ui::IndexSet& indexes, ui::RowAnimation animation) {
  removeSectionsAtIndexes(indexes);
  if (const auto table = tableView()) table->deleteSections(indexes, animation);
}

void KWTableDataBinding::deleteSections(const Sections& sections, ui::RowAnimation animation) {
  // The positions are looked up while the sections are still in the list; deleteSectionsAtIndexSet
  // then needs nothing but the numbers.
  deleteSectionsAtIndexSet(indexSetWithSections(sections), animation);
}

void KWTableDataBinding::reloadSectionsAtIndexSet(const ui::IndexSet& indexes, ui::RowAnimation animation) {
  if (const auto table = tableView()) table->reloadSections(indexes, animation);
}

void KWTableDataBinding::reloadSections(const Sections& sections, ui::RowAnimation animation) {
  reloadSectionsAtIndexSet(indexSetWithSections(sections), animation);
}

void KWTableDataBinding::reloadAllSectionsWithRowAnimation(ui::RowAnimation animation) {
  reloadSections(sections_, animation);
}

void KWTableDataBinding::reloadRowsAtIndexPaths(const std::vector<ui::IndexPath>& paths,
                                                ui::RowAnimation animation) {
  if (const auto table = tableView()) table->reloadRows(paths, animation);
}

void KWTableDataBinding::insertRows(const KWTableItemSection::Items& rows,
                                    const std::vector<ui::IndexPath>& paths, ui::RowAnimation animation) {
  // Going upwards makes each path a place in the finished section. With rows c and a for places 2
  // and 0 of a section that holds b, a goes in first and c then finds place 2 at the end. The
  // multimap keeps both rows when a path occurs twice, and rows or paths without a partner are
  // dropped.
  std::multimap<ui::IndexPath, KWTableItemSection::Item> ascending;
  for (std::size_t i = 0; i < std::min(rows.size(), paths.size()); ++i) ascending.emplace(paths[i], rows[i]);
  for (const auto& [path, row] : ascending) {
    if (const Section section = sectionAt(path.section)) section->insertItem(row, path.row);
  }
  if (const auto table = tableView()) table->insertRows(paths, animation);
}

void KWTableDataBinding::deleteRowsAtIndexPaths(const std::vector<ui::IndexPath>& paths,
                                                ui::RowAnimation animation) {
  // Going downwards keeps the remaining paths valid: after row 3 is gone, row 1 is still row 1.
  // The set also drops repeated paths, which would otherwise take out the row that moved up.
  const std::set<ui::IndexPath, std::greater<>> descending(paths.begin(), paths.end());
  for (const ui::IndexPath path : descending) {
    if (const Section section = sectionAt(path.section)) section->removeItemAtIndex(path.row);
  }
  if (const auto table = tableView()) table->deleteRows(paths, animation);
}

std::size_t KWTableDataBinding::numberOfSections(ui::TableView& /*table*/) {
  return sections_.size();
}

std::size_t KWTableDataBinding::numberOfRows(ui::TableView& /*table*/, std::size_t section) {
  const Section model = sectionAt(section);
  return model ? model->items().size() : 0;
}

std::shared_ptr<ui::TableCell> KWTableDataBinding::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const auto item = itemAtIndexPath(path);
  // handOut dereferences the item, so a missing one has to be caught here.
  return item ? KWBaseTableItemCell::handOut(table, item) : nullptr;
}

double KWTableDataBinding::heightForRow(ui::TableView& /*table*/, ui::IndexPath path) {
  const auto item = itemAtIndexPath(path);
  return item ? KWBaseTableItemCell::heightFor(*item) : 0;
}

double KWTableDataBinding::heightForHeader(ui::TableView& /*table*/, std::size_t section) {
  const Section model = sectionAt(section);
  return visibleOrLeast(model ? model->headerHeight() : 0);
}

double KWTableDataBinding::heightForFooter(ui::TableView& /*table*/, std::size_t section) {
  const Section model = sectionAt(section);
  return visibleOrLeast(model ? model->footerHeight() : 0);
}

std::shared_ptr<ui::View> KWTableDataBinding::viewForHeader(ui::TableView& table, std::size_t section) {
  const Section model = sectionAt(section);
  if (!model) return nullptr;
  const double width = table.bounds().width;
  // The model's own height is passed, not the least height that heightForHeader reports, so a
  // header of height 0 gets no view. A table 320 wide leaves 300 for the label.
  return titleView(model->headerTitle(), {width, model->headerHeight()}, width - 2 * kTitleMargin,
                   kDarkHeaderTitleColor);
}

std::shared_ptr<ui::View> KWTableDataBinding::viewForFooter(ui::TableView& table, std::size_t section) {
  const Section model = sectionAt(section);
  if (!model) return nullptr;
  return titleView(model->footerTitle(), {table.bounds().width, model->footerHeight()}, kFooterTitleWidth,
                   KWAssertsUtil::lightBgColor());
}

void KWTableDataBinding::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  if (const auto item = itemAtIndexPath(path)) {
    // The local pointer keeps the item alive even if the handler deletes its row.
    if (const auto handler = item->cellClickHandler()) handler(item, {});
  }
  // This comes after the handler and also runs for a path without an item, so no row stays
  // selected.
  table.deselectRow(path, true);
}

void KWTableDataBinding::didScroll(ui::TableView& /*table*/) {
  // Calling a copy lets the callback replace tableViewDidScroll_ while it runs.
  if (const Task callback = tableViewDidScroll_) callback();
}

}  // namespace talov7
