#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "talov7/widgets/table/item_cell.hpp"
#include "talov7/widgets/table/section.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Drives a table view from section and row models. The host keeps it for as long as the table shows it.
/// Positions outside the model are passed over when removing and mean the end when inserting; null sections
/// are left out. Main thread.
class KWTableDataBinding : public ui::TableDelegate {
 public:
  using Section = std::shared_ptr<KWTableItemSection>;
  using Sections = std::vector<Section>;

  /// Becomes the table's delegate and gives it the `defaultTableHeaderView`.
  explicit KWTableDataBinding(const std::shared_ptr<ui::TableView>& tableView);

  /// Not owned; null once it is destroyed.
  std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  const Task& tableViewDidScroll() const { return tableViewDidScroll_; }
  void setTableViewDidScroll(Task callback) { tableViewDidScroll_ = std::move(callback); }

  /// A new, nearly white strip 8 points high, in the dark look too.
  static std::shared_ptr<ui::View> defaultTableHeaderView();
  void setTableHeaderView(std::shared_ptr<ui::View> view);

  /// The list itself, not a copy.
  const Sections& sections() const { return sections_; }
  Sections& mutableSections() { return sections_; }

  /// Null outside the model.
  KWTableItemSection::Item itemAtIndexPath(ui::IndexPath path) const;

  /// The positions of those of the sections that the binding holds.
  ui::IndexSet indexSetWithSections(const Sections& sections) const;

  // Edits of the model alone; the table shows them when it is reloaded.

  void addSection(const Section& section) { insertSection(section, sections_.size()); }
  void addSections(const Sections& sections);
  void insertSection(const Section& section, std::size_t index) { insertSections({section}, {index}); }

  /// The sections end at the positions, in ascending order.
  void insertSections(const Sections& sections, const ui::IndexSet& indexes);

  void removeSection(const Section& section) { removeSectionsInArray({section}); }
  void removeSection(const Section& section, IndexRange range);
  void removeSectionAtIndex(std::size_t index) { removeSectionsAtIndexes({index}); }
  void removeLastSection() { removeSectionAtIndex(sections_.size() - 1); }
  void removeAllSections() { sections_.clear(); }
  void removeSectionsInArray(const Sections& sections);
  void removeSectionInRange(IndexRange range);
  void removeSectionsAtIndexes(const ui::IndexSet& indexes);

  // Edits that also update the table.

  void insertSections(const Sections& sections, const ui::IndexSet& indexes, ui::RowAnimation animation);
  void addSections(const Sections& sections, ui::RowAnimation animation);
  void deleteSectionsAtIndexSet(const ui::IndexSet& indexes, ui::RowAnimation animation);
  void deleteSections(const Sections& sections, ui::RowAnimation animation);
  void reloadSectionsAtIndexSet(const ui::IndexSet& indexes, ui::RowAnimation animation);
  void reloadSections(const Sections& sections, ui::RowAnimation animation);
  void reloadAllSectionsWithRowAnimation(ui::RowAnimation animation);
  void reloadRowsAtIndexPaths(const std::vector<ui::IndexPath>& paths, ui::RowAnimation animation);

  /// Each row ends at the path that it is paired with, whatever the order of the pairs.
  void insertRows(const KWTableItemSection::Items& rows, const std::vector<ui::IndexPath>& paths,
                  ui::RowAnimation animation);

  /// The paths count positions as they were before the call.
  void deleteRowsAtIndexPaths(const std::vector<ui::IndexPath>& paths, ui::RowAnimation animation);

  // What the table asks. A header or footer of height 0 is given the smallest positive height.

  std::size_t numberOfSections(ui::TableView& table) override;
  std::size_t numberOfRows(ui::TableView& table, std::size_t section) override;
  std::shared_ptr<ui::TableCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForHeader(ui::TableView& table, std::size_t section) override;
  double heightForFooter(ui::TableView& table, std::size_t section) override;
  std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, std::size_t section) override;
  std::shared_ptr<ui::View> viewForFooter(ui::TableView& table, std::size_t section) override;

  /// Calls the row's click handler, which may change the model or destroy the binding, and deselects the row.
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  void didScroll(ui::TableView& table) override;

 private:
  friend class KWTableItemSection;

  Section sectionAt(std::size_t index) const;

  std::weak_ptr<ui::TableView> tableView_;
  Task tableViewDidScroll_;
  Sections sections_;
  ui::Anchor<KWTableDataBinding> anchor_{this};
};

}  // namespace talov7
#pragma GCC visibility pop
