#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "talov7/widgets/table/item.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// How a row of the settings list is shown and worked.
enum class TQSettingCellType : std::uint64_t {
  information = 0,   ///< A title and a value; no handler.
  tap = 1,           ///< A title, perhaps a value, and a click handler.
  toggle = 2,        ///< `isOn` and a switch handler.
  singleChoice = 3,  ///< `selected` and a click handler.
};

/// Which row it is. The type of a row that leads to a page is that page's key. Types are unique within a page
/// only: `multiShot` and `maxTempAlarm` share a number.
enum class TQSettingItemType : std::uint64_t {
  none = 0,
  measurement = 1,
  imagePage = 2,
  measurementPage = 3,
  autoShutter = 7,
  multiShotInterval = 9,
  unitPage = 11,
  alarmPage = 12,
  fireProtect = 13,
  generalPage = 14,
  helpPage = 15,
  languagePage = 16,
  themePage = 17,
  celsius = 21,
  kelvin = 22,
  fahrenheit = 23,
  maxTempThreshold = 24,
  maxTempAlarm = 25,
  multiShot = 25,
  minTempThreshold = 26,
  minTempAlarm = 27,
  systemLanguage = 28,
  chinese = 29,
  english = 30,
  systemTheme = 35,
  lightTheme = 36,
  darkTheme = 37,
  aboutUs = 38,
  userAgreement = 39,
  helpDocument = 40,
  feedback = 41,
  version = 42,
};

/// A row of the settings list. The host registers the cell that shows it as "TQSettingItemCell". Main thread.
class TQSettingItem : public KWBaseTableItem {
 public:
  using Text = std::optional<ui::StyledText>;
  using KWBaseTableItem::KWBaseTableItem;

  std::string className() const override { return "TQSettingItem"; }

  /// The heights of title and detail, and 40 points.
  double cellHeight() const override;

  /// The position of the row's switch.
  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }

  /// Whether the row is the chosen one; both getters answer alike.
  bool selected() const { return selected_; }
  bool isSingleSelect() const { return selected_; }
  void setSelect(bool selected) { selected_ = selected; }

  const Text& title() const { return title_; }
  void setTitle(Text title) { title_ = std::move(title); }

  /// A second text beneath the title, for rows of the host's own.
  const Text& detail() const { return detail_; }
  void setDetail(Text detail) { detail_ = std::move(detail); }

  /// The present interval, threshold, version or serial number.
  const Text& value() const { return value_; }
  void setValue(Text value) { value_ = std::move(value); }

  TQSettingCellType cellType() const { return cellType_; }
  void setCellType(TQSettingCellType type) { cellType_ = type; }

  TQSettingItemType itemType() const { return itemType_; }
  void setItemType(TQSettingItemType type) { itemType_ = type; }

  /// For the host's cell to call when the switch is worked, after `setOn` with the new position.
  const Handler& switchClickHandler() const { return switchClickHandler_; }
  void setSwitchClickHandler(Handler handler) { switchClickHandler_ = std::move(handler); }

 private:
  bool on_ = false;
  bool selected_ = false;
  Text title_;
  Text detail_;
  Text value_;
  TQSettingCellType cellType_ = TQSettingCellType::information;
  TQSettingItemType itemType_ = TQSettingItemType::none;
  Handler switchClickHandler_;
};

}  // namespace talov7
#pragma GCC visibility pop
