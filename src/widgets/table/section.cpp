/*
 * Holds the items of one table section and edits them, with or without animation. The section does
 * not store its index: position() searches the binding's list, and tableView() yields a table view
 * just while the section is found there. The animated edits therefore change the items in any case
 * and report to the table view only for a section that it shows.
 */
#include "talov7/widgets/table/section.hpp"

#include "talov7/widgets/table/data_binding.hpp"
#include "widgets/table/list_edits.hpp"

namespace talov7 {

void KWTableItemSection::setDataBinding(KWTableDataBinding* binding) {
  dataBinding_ = binding != nullptr ? binding->anchor_.link() : ui::Link<KWTableDataBinding>();
}

std::optional<std::size_t> KWTableItemSection::position() const {
  const KWTableDataBinding* binding = dataBinding();
  return binding != nullptr ? lists::positionOf(binding->sections(), this) : std::nullopt;
}

std::shared_ptr<ui::TableView> KWTableItemSection::tableView() const {
  // A removed section may still have its binding, so the link alone does not prove that the
  // section is on screen.
  return position() ? dataBinding()->tableView() : nullptr;
}

void KWTableItemSection::addItemsFromArray(const Items& items) {
  insertItems(items, lists::positionsAfter(items_.size(), items.size()));
}

void KWTableItemSection::insertItems(const Items& items, const ui::IndexSet& indexes) {
  // The back link is what lets an item work out its index path. Null items are skipped.
  lists::insert(items_, items, indexes, [this](KWBaseTableItem& item) { item.setSection(this); });
}

void KWTableItemSection::removeItem(const Item& item, IndexRange range) {
  lists::removeInRange(items_, item, range);
}

void KWTableItemSection::removeItemsAtIndexes(const ui::IndexSet& indexes) {
  lists::remove(items_, indexes);
}

void KWTableItemSection::removeItemsInArray(const Items& items) {
  lists::remove(items_, lists::positionsOf(items_, items));
}

void KWTableItemSection::removeItemsInRange(IndexRange range) {
  lists::remove(items_, lists::positionsIn(range, items_.size()));
}

void KWTableItemSection::sortItemsUsingFunction(
    const std::function<bool(const KWBaseTableItem&, const KWBaseTableItem&)>& before) {
  if (!before) return;
  // Null items go to the end, and two nulls compare as equal, which keeps the order valid for the
  // sort. `before` must be a strict order; items it does not separate keep their sequence. The
  // table view is not told.
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const Item& a, const Item& b) { return a && (!b || before(*a, *b)); });
}

void KWTableItemSection::reloadSectionWithAnimation(ui::RowAnimation animation) {
  if (const auto table = tableView()) table->reloadSections({index()}, animation);
}

void KWTableItemSection::deleteSectionWithAnimation(ui::RowAnimation animation) {
  // The position is read before the binding drops its reference to this section, and nothing here
  // touches the section after that call.
  if (const auto place = position()) dataBinding()->deleteSectionsAtIndexSet({*place}, animation);
}

void KWTableItemSection::reloadRowsAtIndexes(const ui::IndexSet& indexes, ui::RowAnimation animation) {
  if (const auto table = tableView()) table->reloadRows(indexPathsWithIndexSet(indexes), animation);
}

void KWTableItemSection::insertRows(const Items& rows, const ui::IndexSet& indexes,
                                    ui::RowAnimation animation) {
  insertItems(rows, indexes);
  if (const auto table = tableView()) table->insertRows(indexPathsWithIndexSet(indexes), animation);
}

void KWTableItemSection::addRows(const Items& rows, ui::RowAnimation animation) {
  // The size has to be read before the insertion: 2 rows added to 3 get positions 3 and 4.
  insertRows(rows, lists::positionsAfter(items_.size(), rows.size()), animation);
}

void KWTableItemSection::deleteRowsAtIndexes(const ui::IndexSet& indexes, ui::RowAnimation animation) {
  removeItemsAtIndexes(indexes);
  // Paths can be built after the removal because they are made of the section's index and the
  // given numbers, without looking at the items.
  if (const auto table = tableView()) table->deleteRows(indexPathsWithIndexSet(indexes), animation);
}

void KWTableItemSection::deleteRows(const Items& rows, ui::RowAnimation animation) {
  // The rows are turned into positions first, as they cannot be found once they are removed.
  deleteRowsAtIndexes(lists::positionsOf(items_, rows), animation);
}

std::vector<ui::IndexPath> KWTableItemSection::indexPathsWithIndexSet(const ui::IndexSet& indexes) const {
  const std::size_t section = index();
  std::vector<ui::IndexPath> paths;
  for (const std::size_t row : indexes) paths.push_back({section, row});
  return paths;
}

}  // namespace talov7
