/*
 * Lets a row find its own index path by searching the section that holds it, so that no stored
 * index can go stale after an edit.
 */
#include "talov7/widgets/table/item.hpp"

#include "talov7/widgets/table/section.hpp"
#include "widgets/table/list_edits.hpp"

namespace talov7 {

// A missing string gives no text at all, whereas an empty one gives a styled empty text.
std::optional<ui::StyledText> KWBaseTableItem::attributedStringWithString(std::optional<std::string> string,
                                                                          ui::Font font,
                                                                          std::optional<ui::Color> color) {
  if (!string) return std::nullopt;
  return ui::StyledText{std::move(*string), std::move(font), color.value_or(ui::colors::black)};
}

void KWBaseTableItem::setSection(KWTableItemSection* section) {
  section_ = section != nullptr ? section->anchor_.link() : ui::Link<KWTableItemSection>();
}

std::optional<ui::IndexPath> KWBaseTableItem::indexPath() const {
  // An item can still be linked to a section that has removed it; the search then finds no row and
  // the path is empty.
  const KWTableItemSection* holder = section();
  const auto row = holder != nullptr ? lists::positionOf(holder->items(), this) : std::nullopt;
  if (!row) return std::nullopt;
  return ui::IndexPath{holder->index(), *row};
}

}  // namespace talov7
