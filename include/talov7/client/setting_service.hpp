#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "talov7/client/setting_item.hpp"
#include "talov7/widgets/table/section.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Builds the pages of the settings list for a `KWTableDataBinding`. Rows show the settings and the language
/// as they were when fetched, and write through the client's setters. Navigation and value editors are the
/// host's. Take it from `KWServiceManager`. Main thread.
///
/// The switches of the automatic shutter, burn protection and the two alarms follow the client's fixed
/// getters: they are fetched as off, and the last three always store true.
class KWSettingService : public std::enable_shared_from_this<KWSettingService> {
 public:
  using Sections = std::vector<std::shared_ptr<KWTableItemSection>>;
  using TapHandler = std::function<void(const std::shared_ptr<TQSettingItem>& item)>;

  /// Hears of every row that is tapped or switched. Most rows store their setting only after this call, so a
  /// host that fetches the page again does so later, for instance through the main queue.
  const TapHandler& tapItem() const { return tapItem_; }
  void setTapItem(TapHandler handler) { tapItem_ = std::move(handler); }

  /// The first page. The camera's three sections are there only while it streams.
  Sections fetchRootItems() const;

  /// The page that a row of this type leads to, with its title in the first section's `typeTitle`; nothing
  /// when there is none.
  std::optional<Sections> fetchItems(TQSettingItemType type) const;

  /// The version page: the host's version and, when it is known, the camera's serial number.
  Sections fetchHelpItems() const;

 private:
  TapHandler tapItem_;
};

}  // namespace talov7
#pragma GCC visibility pop
