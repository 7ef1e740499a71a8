/*
 * Makes or reuses the cell for an item, choosing its class by name from a registry shared by the
 * whole process. Registration has to come before the first cell of that name is wanted. handOut
 * first asks the table view for a reusable cell, falls back to the registry, and then gives the
 * cell its item. heightFor resolves the same name, so height and cell come from the same class.
 */
#include "talov7/widgets/table/item_cell.hpp"

#include <map>

#include "platform/immortal.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

constexpr const char* kBaseClassName = "KWBaseTableItemCell";

// Without a name of its own, an item whose className() is Foo is shown by FooCell.
std::string cellClassName(const KWBaseTableItem& item) {
  return item.registerCellClassName().empty() ? item.className() + "Cell" : item.registerCellClassName();
}

}  // namespace

struct KWBaseTableItemCell::Registry {
  std::shared_ptr<KWBaseTableItemCell> make(const std::string& name,
                                            const std::shared_ptr<KWBaseTableItem>& item,
                                            const std::string& identifier) const {
    const auto nib = nibs.find(name);
    // A nib goes before a class of the same name. Its maker takes no arguments, so the identifier
    // is set afterwards; an empty nib, or one that returns null, falls through to the class.
    if (auto cell = nib != nibs.end() && nib->second ? nib->second() : nullptr) {
      cell->setReuseIdentifier(identifier);
      return cell;
    }
    if (const auto found = classes.find(name); found != classes.end())
      return found->second.make(item, identifier);
    if (name == kBaseClassName) return std::make_shared<KWBaseTableItemCell>(item, identifier);

    // The blank is never reused, so that it cannot stand in for the class once that is registered.
    console::log("KWTableDataBinding: no cell class is registered as %s", name.c_str());
    return std::make_shared<KWBaseTableItemCell>(item, "");
  }

  std::map<std::string, Class> classes;
  std::map<std::string, Nib> nibs;
};

KWBaseTableItemCell::Registry& KWBaseTableItemCell::registry() {
  // Built at the first call, so registrations made during static initialization find it ready.
  static Immortal<Registry> instance;
  return *instance;
}

void KWBaseTableItemCell::addClass(const std::string& name, Class cellClass) {
  registry().classes[name] = std::move(cellClass);
}

void KWBaseTableItemCell::registerNib(const std::string& name, Nib nib) {
  registry().nibs[name] = std::move(nib);
}

double KWBaseTableItemCell::cellHeightWithItem(const KWBaseTableItem& item) {
  const double height = item.cellHeight();
  return height == 0 ? ui::kAutomaticDimension : height;
}

// A name that has just a nib, or nothing, gets the item's own height, with 0 meaning automatic.
double KWBaseTableItemCell::heightFor(const KWBaseTableItem& item) {
  const auto found = registry().classes.find(cellClassName(item));
  return found != registry().classes.end() ? found->second.height(item) : cellHeightWithItem(item);
}

std::shared_ptr<KWBaseTableItemCell> KWBaseTableItemCell::handOut(
    ui::TableView& table, const std::shared_ptr<KWBaseTableItem>& item) {
  const std::string name = cellClassName(*item);
  const std::string identifier = item->cellIdentifer().value_or(name);
  // The cast also gives null for a reused cell of a foreign type, which is then replaced by a new
  // one.
  auto cell = std::dynamic_pointer_cast<KWBaseTableItemCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = registry().make(name, item, identifier);
    // Subviews are loaded once in a cell's life, before it has its item. The two calls below run
    // at every hand-out, reused or new, and cellWillAppear can rely on the item being set.
    cell->cellLoadSubViews();
  }
  cell->setItem(item);
  cell->cellWillAppear();
  return cell;
}

void KWBaseTableItemCell::cellLoadSubViews() {
  setPreservesSuperviewLayoutMargins(false);
  setSeparatorInset({});
  setLayoutMargins({});
}

}  // namespace talov7
