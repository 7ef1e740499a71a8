/*
 * Leads through the SDK's settings as a stack of page types, where an empty stack means the root
 * page. A tap opens a page or a dialog or, for a switch or a choice, waits until the value is
 * stored. Page changes and stored values both end in refresh, which fetches the sections anew and
 * replaces the table's content, so nothing may rely on a row staying the same. After a stored
 * value the owner is told through `changed_`.
 */
#include "settings_panel.hpp"

#include <talov7/client/client.hpp>
#include <talov7/client/service_manager.hpp>
#include <talov7/support/asserts_util.hpp>

#include "setting_cell.hpp"
#include "setting_dialogs.hpp"

namespace viewer {
namespace {

using Type = TQSettingItemType;

constexpr double kHeaderHeight = 52;

/// The client answers "off" for these four settings whatever is stored, so their rows could be switched
/// neither off nor shown as on. The viewer ties them to the store.
struct StoredSwitch {
  Type page;
  Type row;
  // Asks the settings implementation, because the client's own getter would answer "off".
  bool (TQSettingImpl::*get)() const;
  void (TQSettingFacade::*set)(bool);
};

constexpr StoredSwitch kStoredSwitches[] = {
    {Type::imagePage, Type::autoShutter, &TQSettingImpl::autoShutterEnable, &TQClient::setAutoShutterEnable},
    {Type::measurementPage, Type::fireProtect, &TQSettingImpl::fireProtect, &TQClient::setFireProtect},
    {Type::alarmPage, Type::maxTempAlarm, &TQSettingImpl::enableMaxTempAlarm,
     &TQClient::setEnableMaxTempAlarm},
    {Type::alarmPage, Type::minTempAlarm, &TQSettingImpl::enableMinTempAlarm,
     &TQClient::setEnableMinTempAlarm},
};

// Has to be done for every fetch, since the state and the handler are set on the row itself.
void tieToStore(Type page, TQSettingItem& row, const Task& changed) {
  for (const StoredSwitch& stored : kStoredSwitches) {
    // Both page and row type must match, so a row of the same type on another page is left alone.
    if (stored.page != page || stored.row != row.itemType()) continue;
    row.setOn((TQClient::client().settingImpl().*stored.get)());
    // SettingCell::flipSwitch has already set the row, so isOn() gives the new value here. The
    // setter and the task are captured by value, because the handler is called long after
    // tieToStore has returned.
    row.setSwitchClickHandler([set = stored.set, changed](const auto& item, const std::any&) {
      (TQClient::client().*set)(static_cast<const TQSettingItem&>(*item).isOn());
      changed();
    });
  }
}

}  // namespace

SettingsPanel::SettingsPanel(Task changed)
    : changed_(std::move(changed)),
      service_(KWServiceManager::service<KWSettingService>()),
      back_(add<IconButton>(*this, {6, 8, 36, 36}, Icon::back, std::nullopt, [this] { goBack(); })) {
  // Has to precede the refresh below, which loads the table for the first time.
  KWBaseTableItemCell::registerClass<SettingCell>("TQSettingItemCell");
  // The panel only shares the service, which may keep this handler longer than the panel lives.
  // The link then gives null and the tap is dropped.
  service_->setTapItem([link = anchor_.link()](const std::shared_ptr<TQSettingItem>& row) {
    if (SettingsPanel* panel = link.get()) panel->tapped(*row);
  });

  makeCard(*this);
  table_->pinToSuperview({kHeaderHeight, 0, kCornerRadius, 0});
  table_->setBackgroundColor(ui::colors::clear);
  table_->setSeparatorColor(kHairline);
  const auto rule = std::make_shared<ui::View>(Rect{0, 0, 0, 1});
  rule->setBackgroundColor(kHairline);
  binding_.setTableHeaderView(rule);
  refresh();
}

KWSettingService::Sections SettingsPanel::fetchPage() const {
  if (trail_.empty()) return service_->fetchRootItems();
  // The version row has a page of its own that comes from fetchHelpItems; tapped makes the same
  // exception.
  if (trail_.back() == Type::version) return service_->fetchHelpItems();
  auto sections = service_->fetchItems(trail_.back()).value_or(KWSettingService::Sections());
  for (const auto& section : sections) {
    for (const auto& item : section->items()) {
      tieToStore(trail_.back(), static_cast<TQSettingItem&>(*item), changed_);
    }
  }
  return sections;
}

void SettingsPanel::refresh() {
  const KWSettingService::Sections sections = fetchPage();
  // On a card this narrow, one unbroken list reads better than gaps between single rows.
  for (const auto& section : sections) section->setHeaderHeight(0);
  // The old sections go first, or the new page would be appended to the one before it.
  binding_.removeAllSections();
  binding_.addSections(sections);
  table_->reloadData();

  // Away from the root the title comes from the first section, so a page on the trail needs at
  // least one.
  title_->setText(trail_.empty() ? Text{"Settings", "设置"}.localized()
                                 : sections.front()->typeTitle().value_or(
                                       KWAssertsUtil::localizedStringForKey("版本信息")));
  back_->setHidden(trail_.empty());
  setNeedsLayout();
}

void SettingsPanel::layoutSubviews() {
  // The back button reaches from 6 to 42, so the title starts at 44 when it shows. As this depends
  // on the trail, refresh asks for a new layout.
  const double left = trail_.empty() ? 16 : 44;
  title_->setFrame({left, 0, bounds().width - left - 16, kHeaderHeight});
}

void SettingsPanel::tapped(const TQSettingItem& row) {
  // The refresh waits until the switch has finished gliding, since reloading the table would cut
  // the animation short.
  if (row.cellType() == TQSettingCellType::toggle) return settleAfter(Switch::kGlide);
  if (row.cellType() == TQSettingCellType::singleChoice) return settleAfter(0s);
  // Only a type that has a page gets onto the trail; the others are left to showDialog.
  if (row.itemType() == Type::version || service_->fetchItems(row.itemType())) {
    trail_.push_back(row.itemType());
    return refresh();
  }
  // The dialog can be answered after the panel is gone, hence the link instead of `this`.
  showDialog(row, [link = anchor_.link()] {
    if (SettingsPanel* panel = link.get()) panel->settleAfter(0s);
  });
}

void SettingsPanel::goBack() {
  if (!trail_.empty()) trail_.pop_back();
  refresh();
}

/// Never at once: most rows store their setting only after they have told of the tap.
void SettingsPanel::settleAfter(Duration delay) {
  Queue::main().after(delay, [link = anchor_.link()] {
    SettingsPanel* panel = link.get();
    if (panel == nullptr) return;
    // The rows are brought up to date before the owner hears of the change.
    panel->refresh();
    panel->changed_();
  });
}

}  // namespace viewer
