/*
 * Works out a setting cell's height as its measured title and detail plus fixed padding; an absent
 * text adds nothing.
 */
#include "talov7/client/setting_item.hpp"

namespace talov7 {
namespace {

constexpr double kPadding = 40;

double heightOf(const TQSettingItem::Text& text) {
  return text ? ui::measureText(text->text, text->font).height : 0;
}

}  // namespace

double TQSettingItem::cellHeight() const {
  return heightOf(title_) + heightOf(detail_) + kPadding;
}

}  // namespace talov7
