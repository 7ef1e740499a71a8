#pragma once

#include <vector>

#include <talov7/client/setting_service.hpp>
#include <talov7/widgets/table/data_binding.hpp>

#include "controls.hpp"

namespace viewer {

/// Shows the SDK's settings pages and leads from one to the next.
class SettingsPanel : public ui::View {
 public:
  /// `changed` is called when a setting may have a new value.
  explicit SettingsPanel(Task changed);

  /// Fetches the page anew: rows show the settings, the language and the stream as they were.
  void refresh();

 protected:
  void layoutSubviews() override;

 private:
  KWSettingService::Sections fetchPage() const;
  void tapped(const TQSettingItem& row);
  void goBack();
  void settleAfter(Duration delay);

  const Task changed_;
  const std::shared_ptr<KWSettingService> service_;
  std::vector<TQSettingItemType> trail_;  ///< The pages opened from the root, the one that shows last.
  const std::shared_ptr<ui::Label> title_ = addLabel(*this, {}, ui::Font::boldSystem(16), kInk);
  const std::shared_ptr<IconButton> back_;
  const std::shared_ptr<ui::TableView> table_ = add<ui::TableView>(*this, {});
  KWTableDataBinding binding_{table_};
  ui::Anchor<SettingsPanel> anchor_{this};
};

}  // namespace viewer
