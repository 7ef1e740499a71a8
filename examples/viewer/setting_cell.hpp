#pragma once

#include <talov7/client/setting_item.hpp>
#include <talov7/widgets/table/item_cell.hpp>

#include "controls.hpp"

namespace viewer {

/// The host's side of the settings list: shows a `TQSettingItem` of any cell type.
class SettingCell : public KWBaseTableItemCell {
 public:
  using KWBaseTableItemCell::KWBaseTableItemCell;

  void cellLoadSubViews() override;
  void cellWillAppear() override;

 protected:
  void layoutSubviews() override;
  void draw(ui::Painter& painter, Rect bounds) override;

 private:
  std::shared_ptr<TQSettingItem> row() const { return std::static_pointer_cast<TQSettingItem>(item()); }
  void flipSwitch();

  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> value_;
  std::shared_ptr<Switch> switch_;
};

}  // namespace viewer
