#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "talov7/widgets/table/item.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

class KWTableDataBinding;

/// `length` positions from `location` on.
struct IndexRange {
  std::size_t location = 0;
  std::size_t length = 0;
};

/// The model of one section of a bound table: its rows, header and footer. Positions outside the rows are
/// passed over when removing and mean the end when inserting; null rows are left out. Main thread.
class KWTableItemSection {
 public:
  using Item = std::shared_ptr<KWBaseTableItem>;
  using Items = std::vector<Item>;

  /// The binding that took the section last, also after its removal; null once that is destroyed.
  KWTableDataBinding* dataBinding() const { return dataBinding_.get(); }
  void setDataBinding(KWTableDataBinding* binding);

  /// The section's position now; 0 when no binding holds it.
  std::size_t index() const { return position().value_or(0); }

  /// A header or footer shows its title when it has both a title and a height, which is in points.
  const std::optional<std::string>& headerTitle() const { return headerTitle_; }
  void setHeaderTitle(std::optional<std::string> title) { headerTitle_ = std::move(title); }
  double headerHeight() const { return headerHeight_; }
  void setHeaderHeight(double height) { headerHeight_ = height; }
  const std::optional<std::string>& footerTitle() const { return footerTitle_; }
  void setFooterTitle(std::optional<std::string> title) { footerTitle_ = std::move(title); }
  double footerHeight() const { return footerHeight_; }
  void setFooterHeight(double height) { footerHeight_ = height; }

  /// These two are free for the host.
  std::size_t sectionIndex() const { return sectionIndex_; }
  void setSectionIndex(std::size_t index) { sectionIndex_ = index; }
  const std::optional<std::string>& typeTitle() const { return typeTitle_; }
  void setTypeTitle(std::optional<std::string> title) { typeTitle_ = std::move(title); }

  /// The list itself, not a copy.
  const Items& items() const { return items_; }
  Items& mutableItems() { return items_; }

  // Edits of the model alone; the table shows them when it is reloaded.

  void addItem(const Item& item) { insertItem(item, items_.size()); }
  void addItemsFromArray(const Items& items);
  void insertItem(const Item& item, std::size_t index) { insertItems({item}, {index}); }

  /// The rows end at the positions, in ascending order.
  void insertItems(const Items& items, const ui::IndexSet& indexes);

  void removeItem(const Item& item) { removeItemsInArray({item}); }
  void removeItem(const Item& item, IndexRange range);
  void removeLastItem() { removeItemAtIndex(items_.size() - 1); }
  void removeItemAtIndex(std::size_t index) { removeItemsAtIndexes({index}); }
  void removeItemsAtIndexes(const ui::IndexSet& indexes);
  void removeItemsInArray(const Items& items);
  void removeItemsInRange(IndexRange range);
  void removeAllItems() { items_.clear(); }

  /// Sorts stably; `before` says whether its first row belongs before its second.
  void sortItemsUsingFunction(
      const std::function<bool(const KWBaseTableItem&, const KWBaseTableItem&)>& before);

  /// The same by a method of the rows; those of another class go to the end.
  template <typename Row>
  void sortItemsUsingSelector(bool (Row::*before)(const Row&) const) {
    sortItemsUsingFunction([before](const KWBaseTableItem& a, const KWBaseTableItem& b) {
      const auto* first = dynamic_cast<const Row*>(&a);
      const auto* second = dynamic_cast<const Row*>(&b);
      return first != nullptr && (second == nullptr || (first->*before)(*second));
    });
  }

  // Edits that also update the table, as long as a binding holds the section.

  void reloadSectionWithAnimation(ui::RowAnimation animation);

  /// Destroys the section if its binding was its last owner.
  void deleteSectionWithAnimation(ui::RowAnimation animation);

  void reloadRowsAtIndexes(const ui::IndexSet& indexes, ui::RowAnimation animation);
  void insertRows(const Items& rows, const ui::IndexSet& indexes, ui::RowAnimation animation);
  void addRows(const Items& rows, ui::RowAnimation animation);
  void deleteRowsAtIndexes(const ui::IndexSet& indexes, ui::RowAnimation animation);
  void deleteRows(const Items& rows, ui::RowAnimation animation);

  /// The paths of these rows of the section, in ascending order.
  std::vector<ui::IndexPath> indexPathsWithIndexSet(const ui::IndexSet& indexes) const;

 private:
  friend class KWBaseTableItem;

  std::optional<std::size_t> position() const;
  std::shared_ptr<ui::TableView> tableView() const;

  ui::Link<KWTableDataBinding> dataBinding_;
  std::size_t sectionIndex_ = 0;
  std::optional<std::string> headerTitle_;
  std::optional<std::string> footerTitle_;
  double headerHeight_ = 0;
  double footerHeight_ = 0;
  std::optional<std::string> typeTitle_;
  Items items_;
  ui::Anchor<KWTableItemSection> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
