// Insertions, deletions and reloads of parts of a table.

#include <algorithm>
#include <utility>

#include "talov7/view/table_view.hpp"
#include "view/row_animation.hpp"

namespace talov7::ui {

/// One change, of whole sections or of rows.
struct TableView::Edit {
  enum class Kind { insert, remove, reload };

  Edit(Kind editKind, IndexSet sectionSet) : kind(editKind), sections(std::move(sectionSet)) {}
  Edit(Kind editKind, const std::vector<IndexPath>& paths) : kind(editKind) {
    for (const IndexPath path : paths) rows[path.section].insert(path.row);
  }

  bool names(const Slot& slot) const {
    const IndexSet* named = rowsBeside(slot);
    return sections.contains(slot.path.section) || (named != nullptr && named->contains(slot.path.row));
  }

  /// Where a slot from before the change is afterwards; nothing when it is deleted or replaced.
  std::optional<IndexPath> destination(const Slot& slot) const {
    if (kind != Kind::insert && names(slot)) return std::nullopt;
    const IndexSet* named = rowsBeside(slot);
    return IndexPath{shifted(slot.path.section, sections),
                     named != nullptr ? shifted(slot.path.row, *named) : slot.path.row};
  }

  const IndexSet* rowsBeside(const Slot& slot) const {
    const auto found = rows.find(slot.path.section);
    return slot.role == Role::row && found != rows.end() ? &found->second : nullptr;
  }

  std::size_t shifted(std::size_t index, const IndexSet& named) const {
    std::size_t result = index;
    for (const std::size_t other : named) {
      if (kind == Kind::insert && other <= result) ++result;
      if (kind == Kind::remove && other < index) --result;
    }
    return result;
  }

  Kind kind;
  IndexSet sections;
  std::map<std::size_t, IndexSet> rows;
};

// Moves the views of the slots that stay into the new slots; false when the edit does not explain those.
bool TableView::carryOver(const Edit& edit, std::vector<Slot>& slots) {
  std::vector<std::pair<Slot*, Slot*>> moves;
  for (Slot& old : slots_) {
    const auto path = edit.destination(old);
    if (!path) continue;
    moves.emplace_back(&old, find(slots, old.role, *path));
    if (moves.back().second == nullptr) return false;
  }
  const auto isNew = [&](const Slot& slot) { return edit.kind != Edit::Kind::remove && edit.names(slot); };
  if (moves.size() + std::count_if(slots.begin(), slots.end(), isNew) != slots.size()) return false;

  for (const auto& [from, to] : moves) {
    if (to->estimated) to->height = from->height;
    to->estimated &= from->estimated;
    to->top = from->top;
    to->inSight = from->inSight;
    to->view = std::move(from->view);
  }
  return true;
}

void TableView::apply(const Edit& edit, RowAnimation animation) {
  if (stale_ || arranging_) return reloadData();
  select(std::nullopt, animation != RowAnimation::none);
  std::vector<Slot> slots = surveySlots();
  if (!carryOver(edit, slots)) return reloadData();

  for (Slot& gone : std::exchange(slots_, std::move(slots))) {
    if (animation == RowAnimation::none || !gone.view) {
      vacate(gone);
      continue;
    }
    // It is not reused, since it still shows while it leaves.
    const auto leave = [&] {
      gone.view->setFrame(offstage(gone.view->frame(), animation));
      gone.view->setAlpha(0);
    };
    animate(durationOf(animation), leave, [leaving = std::weak_ptr(gone.view)] {
      // A view that the delegate keeps may have come back meanwhile, or may do so later.
      const auto view = leaving.lock();
      if (!view || view->alpha() != 0) return;
      view->removeFromSuperview();
      view->setAlpha(1);
    });
  }
  arrange(animation);
  setNeedsLayout();
}

void TableView::insertSections(const IndexSet& sections, RowAnimation animation) {
  apply({Edit::Kind::insert, sections}, animation);
}

void TableView::deleteSections(const IndexSet& sections, RowAnimation animation) {
  apply({Edit::Kind::remove, sections}, animation);
}

void TableView::reloadSections(const IndexSet& sections, RowAnimation animation) {
  apply({Edit::Kind::reload, sections}, animation);
}

void TableView::insertRows(const std::vector<IndexPath>& paths, RowAnimation animation) {
  apply({Edit::Kind::insert, paths}, animation);
}

void TableView::deleteRows(const std::vector<IndexPath>& paths, RowAnimation animation) {
  apply({Edit::Kind::remove, paths}, animation);
}

void TableView::reloadRows(const std::vector<IndexPath>& paths, RowAnimation animation) {
  apply({Edit::Kind::reload, paths}, animation);
}

}  // namespace talov7::ui
