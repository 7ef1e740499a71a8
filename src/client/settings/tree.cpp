// The pages of the settings list.

#include <cmath>

#include "platform/text.hpp"
#include "talov7/client/client.hpp"
#include "talov7/client/setting_service.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/support/asserts_util.hpp"

namespace talov7 {
namespace {

using Type = TQSettingItemType;
using Row = std::shared_ptr<TQSettingItem>;
using Section = std::shared_ptr<KWTableItemSection>;
using Sections = KWSettingService::Sections;

constexpr double kTitleFontSize = 16;
constexpr double kValueFontSize = 15;
constexpr double kValueAlpha = 0.5;
constexpr double kSectionGap = 20;

/// What a row does when it is worked. Hosts can tell the order: `tap` sees the new setting only after
/// `store`.
enum class Step {
  invert,  ///< Sets the row's switch to the opposite of the setting.
  mark,    ///< Selects the row, and leaves the others as they are.
  store,   ///< Writes the setting.
  tap,     ///< Tells the host.
};
using enum Step;
using Steps = std::vector<Step>;

// Row text takes its colours from the two background colours, so a change to either background
// changes the text of the rows as well.
ui::Color textColor() {
  return ui::Color::dynamic(KWAssertsUtil::darkBgColor(), KWAssertsUtil::lightBgColor());
}

TQSettingItem::Text inTitleStyle(std::optional<std::string> text) {
  return KWBaseTableItem::attributedStringWithString(std::move(text), ui::Font::system(kTitleFontSize),
                                                     textColor());
}

TQSettingItem::Text inValueStyle(std::string text) {
  return KWBaseTableItem::attributedStringWithString(std::move(text), ui::Font::system(kValueFontSize),
                                                     textColor().withAlpha(kValueAlpha));
}

// Converts the threshold to the unit in use, cuts it down to one decimal and appends the unit. The
// floor comes before the formatting because "%.1f" alone would round: 36.58 becomes 365 tenths and
// shows as 36.5, not 36.6. Below zero it goes away from zero, so -5.25 shows as -5.3.
std::string thresholdText(float celsius) {
  const float tenths = std::floor(TQClient::client().convertCTempToSettingTemp(celsius) * 10);
  return formatText("%.1f%s", tenths / 10.0, TQClient::tempUnit().c_str());
}

// The base that every row here starts from. It sets no click handler, so a row reacts only if its
// maker adds one.
Row makeRow(TQSettingCellType cellType, Type type, const char* titleKey) {
  auto row = std::make_shared<TQSettingItem>();
  row->setCellType(cellType);
  row->setItemType(type);
  row->setTitle(inTitleStyle(KWAssertsUtil::localizedStringForKey(titleKey)));
  return row;
}

// A row that only shows something: it has no handler, and its type is `none`. Its value has the
// full title style, unlike the fainter value of a link.
Row information(const char* titleKey, std::optional<std::string> value) {
  Row row = makeRow(TQSettingCellType::information, Type::none, titleKey);
  row->setValue(inTitleStyle(std::move(value)));
  return row;
}

// The header height is the only space between sections. The first one on a page keeps 0 and so
// starts at the top.
Section section(const KWTableItemSection::Items& rows, double gapAbove = 0) {
  auto made = std::make_shared<KWTableItemSection>();
  made->addItemsFromArray(rows);
  made->setHeaderHeight(gapAbove);
  return made;
}

// Gives a page of one section, which carries the title. A page with more sections appends them to
// the result, as alarmPage does.
Sections page(const char* titleKey, const KWTableItemSection::Items& rows) {
  const Section first = section(rows);
  first->setTypeTitle(KWAssertsUtil::localizedStringForKey(titleKey));
  return {first};
}

/// Makes the rows that react. They may outlive the service, and then only store.
class Rows {
 public:
  // The weak pointer works only if a shared_ptr owns the service. Otherwise it is empty, and the
  // `tap` step does nothing.
  explicit Rows(const KWSettingService& service) : service_(service.weak_from_this()) {}

  // The empty setting is allowed because `tap` is the only step; `invert` or `store` would call an
  // empty std::function, which throws.
  Row link(Type type, const char* titleKey, std::optional<std::string> value = {}) const {
    Row row = makeRow(TQSettingCellType::tap, type, titleKey);
    if (value) row->setValue(inValueStyle(std::move(*value)));
    row->setCellClickHandler(handler({tap}, {}));
    return row;
  }

  // The accessors are called on the client at each run, so a row that has been on screen for long
  // still works with the present setting. With {invert, store, tap} and a setting that is off, the
  // row turns on, true is written, and then the host is told.
  Row toggle(Type type, const char* titleKey, bool (TQSettingFacade::*get)() const,
             void (TQSettingFacade::*set)(bool), Steps steps) const {
    Row row = makeRow(TQSettingCellType::toggle, type, titleKey);
    const auto isOn = [get] { return (TQClient::client().*get)(); };
    // Writes the state of the row, not the opposite of the setting. `invert` must therefore come
    // before `store` in any list that is to flip the setting by itself.
    const auto write = [set](const TQSettingItem& item) { (TQClient::client().*set)(item.isOn()); };
    row->setOn(isOn());
    row->setSwitchClickHandler(handler(std::move(steps), {isOn, write}));
    return row;
  }

  // One of several rows that exclude each other. `current` is compared once, when the row is made;
  // later changes of the setting reach the selection only through `mark` or a newly built page.
  // The steps must not contain `invert`, since there is no getter here.
  template <typename Code>
  Row choice(Type type, const char* titleKey, Code code, Code current, void (TQSettingFacade::*set)(Code),
             const Steps& steps = {mark, tap, store}) const {
    Row row = makeRow(TQSettingCellType::singleChoice, type, titleKey);
    const auto write = [set, code](const TQSettingItem&) { (TQClient::client().*set)(code); };
    row->setSelect(code == current);
    row->setCellClickHandler(handler(steps, {nullptr, write}));
    return row;
  }

 private:
  struct Setting {
    std::function<bool()> isOn;
    std::function<void(const TQSettingItem&)> write;
  };

  /// All that a handler needs; it works on a copy, because the host may replace the handler in mid-run.
  struct Reaction {
    std::weak_ptr<const KWSettingService> service;
    Steps steps;
    Setting setting;

    // Runs the steps strictly in the order of the list, so the list alone decides what the host
    // finds when it is told.
    void run(const Row& row) const {
      for (const Step step : steps) {
        // Starts from the setting, not from the row's switch. If the row shows off while the
        // setting is already on, the switch stays off and a later `store` writes false.
        if (step == invert) row->setOn(!setting.isOn());
        if (step == mark) row->setSelect(true);
        if (step == store) setting.write(*row);
        if (step == tap) tellHost(row);
      }
    }

    // The locked pointer keeps the service alive until the host's function returns. If the service
    // is gone or no function is set, the step is skipped and the rest of the list still runs.
    void tellHost(const Row& row) const {
      const auto living = service.lock();
      if (const auto tapItem = living ? living->tapItem() : nullptr) tapItem(row);
    }
  };

  KWBaseTableItem::Handler handler(Steps steps, Setting setting) const {
    return [reaction = Reaction{service_, std::move(steps), std::move(setting)}](
               const std::shared_ptr<KWBaseTableItem>& item, const std::any&) {
      // An item of another class fails the cast and is ignored.
      if (const Row row = std::dynamic_pointer_cast<TQSettingItem>(item)) Reaction(reaction).run(row);
    };
  }

  std::weak_ptr<const KWSettingService> service_;
};

Sections imagePage(const Rows& rows) {
  const TQClient& client = TQClient::client();
  // Without `invert`, this row stores whatever its switch holds once the host has been told, so a
  // change the host makes to the switch during `tap` is what gets written.
  KWTableItemSection::Items items = {rows.toggle(Type::autoShutter, "自动快门", &TQClient::autoShutterEnable,
                                                 &TQClient::setAutoShutterEnable, {tap, store}),
                                     rows.toggle(Type::multiShot, "连续拍照", &TQClient::multiShotEnable,
                                                 &TQClient::setMultiShotEnable, {invert, store, tap})};
  // The interval row exists only if multi-shot was on when the page was built. The switch above
  // stores before it tells the host, so a page fetched during that tap already has the right rows.
  if (client.multiShotEnable()) {
    items.push_back(
        rows.link(Type::multiShotInterval, "连拍间隔", formatText("%.1fs", client.multiShotSecond())));
  }
  return page("图像设置", items);
}

Sections measurementPage(const Rows& rows) {
  return page("测温设置", {rows.link(Type::unitPage, "温度单位"), rows.link(Type::alarmPage, "温度报警"),
                           rows.toggle(Type::fireProtect, "防灼烧保护", &TQClient::fireProtect,
                                       &TQClient::setFireProtect, {invert, tap, store})});
}

Sections unitPage(const Rows& rows) {
  using enum TQTempUnitType;
  const TQTempUnitType now = TQClient::client().tempUnitType();
  const auto set = &TQClient::setTempUnitType;
  // Celsius stores first, so its tap finds the new unit. The other two use the default order, and
  // their tap still finds the old one.
  return page("温度单位", {rows.choice(Type::celsius, "摄氏度℃", celsius, now, set, {store, mark, tap}),
                           rows.choice(Type::kelvin, "开氏度K", kelvin, now, set),
                           rows.choice(Type::fahrenheit, "华氏度℉", fahrenheit, now, set)});
}

// The thresholds are formatted in the unit of the moment; after a change of unit the page must be
// fetched again to show them correctly.
Sections alarmPage(const Rows& rows) {
  const TQClient& client = TQClient::client();
  const KWTableItemSection::Items high = {
      rows.toggle(Type::maxTempAlarm, "高温报警", &TQClient::enableMaxTempAlarm,
                  &TQClient::setEnableMaxTempAlarm, {invert, store, tap}),
      rows.link(Type::maxTempThreshold, "高温阈值", thresholdText(client.maxTempAlarmValue()))};
  const KWTableItemSection::Items low = {
      rows.toggle(Type::minTempAlarm, "低温报警", &TQClient::enableMinTempAlarm,
                  &TQClient::setEnableMinTempAlarm, {invert, store, tap}),
      rows.link(Type::minTempThreshold, "低温阈值", thresholdText(client.minTempAlarmValue()))};
  Sections sections = page("温度报警", high);
  sections.push_back(section(low, kSectionGap));
  return sections;
}

Sections generalPage(const Rows& rows) {
  return page("通用", {rows.link(Type::languagePage, "语言设置"), rows.link(Type::themePage, "主题设置")});
}

Sections helpPage(const Rows& rows) {
  return page("帮助", {rows.link(Type::aboutUs, "关于我们"), rows.link(Type::userAgreement, "用户协议"),
                       rows.link(Type::helpDocument, "帮助文档"), rows.link(Type::feedback, "问题反馈"),
                       rows.link(Type::version, "版本信息")});
}

Sections languagePage(const Rows& rows) {
  using Mode = KWAssetsLanguageMode;
  const Mode now = TQClient::client().languageModel();
  const auto set = &TQClient::setLanguageModel;
  // With the default steps the host hears of the choice while languageModel() still gives the
  // previous mode.
  return page("语言设置", {rows.choice(Type::systemLanguage, "跟随系统", Mode::system, now, set),
                           rows.choice(Type::chinese, "中文", Mode::chinese, now, set),
                           rows.choice(Type::english, "英文", Mode::english, now, set)});
}

Sections themePage(const Rows& rows) {
  const KWThemeMode now = TQClient::client().themeMode();
  const auto set = &TQClient::setThemeMode;
  return page("主题设置", {rows.choice(Type::systemTheme, "跟随系统", KWThemeMode::system, now, set),
                           rows.choice(Type::lightTheme, "日间模式", KWThemeMode::light, now, set),
                           rows.choice(Type::darkTheme, "夜间模式", KWThemeMode::dark, now, set)});
}

// The pages that fetchItems can build. A link whose type is not listed here, such as `aboutUs`,
// has no page of rows, and its host has to handle the tap itself.
constexpr std::pair<Type, Sections (*)(const Rows&)> kPages[] = {
    {Type::imagePage, imagePage},       {Type::measurementPage, measurementPage},
    {Type::unitPage, unitPage},         {Type::alarmPage, alarmPage},
    {Type::generalPage, generalPage},   {Type::helpPage, helpPage},
    {Type::languagePage, languagePage}, {Type::themePage, themePage},
};

}  // namespace

Sections KWSettingService::fetchRootItems() const {
  // This local may go at the end of the call, because each handler holds its own copy of the weak
  // pointer.
  const Rows rows(*this);
  Sections sections;
  // The measuring and image sections need a running stream. With one the list has five sections,
  // without one only the two below.
  if (TQClient::isStreaming()) {
    sections = {section({rows.toggle(Type::measurement, "专业测温", &TQClient::enableMeasture,
                                     &TQClient::setEnableMeasture, {invert, tap, store})}),
                section({rows.link(Type::imagePage, "图像设置")}, kSectionGap),
                section({rows.link(Type::measurementPage, "测温设置")}, kSectionGap)};
  }
  sections.push_back(section({rows.link(Type::generalPage, "通用")}, kSectionGap));
  sections.push_back(section({rows.link(Type::helpPage, "帮助")}, kSectionGap));
  return sections;
}

// Builds the page anew on each call, so its values are those of the moment. A type without a page
// gives nullopt, which differs from a page without sections.
std::optional<Sections> KWSettingService::fetchItems(TQSettingItemType type) const {
  for (const auto& [key, build] : kPages) {
    if (key == type) return build(Rows(*this));
  }
  return std::nullopt;
}

Sections KWSettingService::fetchHelpItems() const {
  const Section versions = section({information("版本", app::info().version)});
  // The flash pads the number with zero bytes, which a label would show as broken characters.
  const std::string padded = TQClient::client().sn().value_or("");
  // Cuts at the first zero byte: "AB12" followed by two zero bytes gives find() = 4 and so "AB12".
  // Without a zero byte find() gives npos, and substr keeps the whole string.
  const std::string sn = padded.substr(0, padded.find('\0'));
  // A camera without a number gets no SN row at all, rather than an empty one.
  if (!sn.empty()) versions->addItem(information("SN", sn));
  return {versions};
}

}  // namespace talov7
