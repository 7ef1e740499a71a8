#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "talov7/view/table_cell.hpp"
#include "talov7/widgets/table/item.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Base of the cells of a bound table. The binding finds a subclass by the name that it was registered
/// under; a row whose class is unknown gets a blank cell of this class. Main thread.
class KWBaseTableItemCell : public ui::TableCell {
 public:
  using Nib = std::function<std::shared_ptr<KWBaseTableItemCell>()>;

  /// Registers a subclass, which has this class's constructor and may have its own `cellHeightWithItem`.
  template <typename Cell>
  static void registerClass(const std::string& name) {
    const auto make = [](const std::shared_ptr<KWBaseTableItem>& item, const std::string& identifier) {
      return std::make_shared<Cell>(item, identifier);
    };
    addClass(name, {make, &Cell::cellHeightWithItem});
  }

  /// Registers a ready-made cell: `nib` builds it, instead of the constructor of the class of that name.
  static void registerNib(const std::string& name, Nib nib);

  KWBaseTableItemCell() = default;
  KWBaseTableItemCell(std::shared_ptr<KWBaseTableItem> item, std::string reuseIdentifier)
      : TableCell(std::move(reuseIdentifier)), item_(std::move(item)) {}

  /// The row's `cellHeight`, or `ui::kAutomaticDimension` when that is 0.
  static double cellHeightWithItem(const KWBaseTableItem& item);

  /// The row shown, which is set anew each time the cell is handed out.
  const std::shared_ptr<KWBaseTableItem>& item() const { return item_; }
  virtual void setItem(std::shared_ptr<KWBaseTableItem> item) { item_ = std::move(item); }

  /// Called once on a new cell: the place to add its views. This one removes margins and separator inset.
  virtual void cellLoadSubViews();

  /// Called each time the cell is handed out, after `setItem`: the place to show the row.
  virtual void cellWillAppear() {}

  /// For the host; the binding never calls it.
  virtual void cellDidDisappear() {}

 private:
  friend class KWTableDataBinding;

  struct Class {
    std::function<std::shared_ptr<KWBaseTableItemCell>(const std::shared_ptr<KWBaseTableItem>&,
                                                       const std::string&)>
        make;
    std::function<double(const KWBaseTableItem&)> height;
  };
  struct Registry;

  static Registry& registry();
  static void addClass(const std::string& name, Class cellClass);
  static double heightFor(const KWBaseTableItem& item);
  static std::shared_ptr<KWBaseTableItemCell> handOut(ui::TableView& table,
                                                      const std::shared_ptr<KWBaseTableItem>& item);

  std::shared_ptr<KWBaseTableItem> item_;
};

}  // namespace talov7
#pragma GCC visibility pop
