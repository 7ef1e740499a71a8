/*
 * Checks the settings pages as the host sees them: which rows each page holds, what they show, and
 * what a tap stores. describe() flattens a page into one line of text for comparison, while
 * rowOf() picks a row out of a freshly fetched page and work() taps it through its own handler. A
 * tap reaches both the client's setting store and the listener set on the service, and the order
 * of the two differs from row to row. The service comes from the shared manager, so dropping it
 * takes both the fixture's pointer and the manager's.
 */
#include "client/fixture.hpp"
#include "talov7/client/setting_service.hpp"
#include "talov7/platform/app.hpp"

namespace talov7::test {
namespace {

using Type = TQSettingItemType;
using Row = std::shared_ptr<TQSettingItem>;
using Sections = KWSettingService::Sections;

/// Such as "Page: 7 switch Title on, 9 tap Title=value | 20: ...", where 20 is a section's header height.
std::string describe(const Sections& sections) {
  // Indexed by the number of the cell type, so the order must follow the enum's.
  constexpr const char* kCellTypes[] = {"info", "tap", "switch", "choice"};
  std::ostringstream text;
  for (const auto& section : sections) {
    // Sections and rows are compared by pointer with the first one to place the separators.
    // front() is reached only inside the loops, so an empty page gives an empty string.
    if (section != sections.front()) text << " | ";
    if (section->typeTitle()) text << *section->typeTitle() << ": ";
    if (section->headerHeight() != 0) text << section->headerHeight() << ": ";
    for (const auto& item : section->items()) {
      const auto& row = dynamic_cast<const TQSettingItem&>(*item);
      // A switch that is on and a choice that is selected both end in " on". The title is read
      // without a check, so a row must have one; the value is optional.
      text << (item != section->items().front() ? ", " : "") << static_cast<int>(row.itemType()) << " "
           << kCellTypes[static_cast<int>(row.cellType())] << " " << row.title()->text
           << (row.value() ? "=" + row.value()->text : "") << (row.isOn() || row.selected() ? " on" : "");
    }
  }
  return text.str();
}

// Taps a row the way its cell type asks for, and checks that the other handler is empty, so that a
// row cannot answer to both kinds of tap. The row is passed to its own handler.
void work(const Row& row) {
  const bool isSwitch = row->cellType() == TQSettingCellType::toggle;
  EXPECT_FALSE(isSwitch ? row->cellClickHandler() : row->switchClickHandler());
  (isSwitch ? row->switchClickHandler() : row->cellClickHandler())(row, {});
}

class SettingTree : public ClientTest {
 protected:
  // The expected texts are English, so the language must not depend on the system's.
  SettingTree() { client.setLanguageModel(KWAssetsLanguageMode::english); }

  /// `Type::none` stands for the root page.
  Sections fetch(Type page) {
    return page == Type::none ? service->fetchRootItems() : service->fetchItems(page).value();
  }

  // The page is needed because row numbers repeat: 25 is continuous shooting on the image page and
  // the high-temperature alarm on the alarm page. The first match wins, and a missing row throws
  // instead of handing a null pointer to work().
  Row rowOf(Type page, Type type) {
    for (const auto& section : fetch(page)) {
      for (const auto& item : section->items()) {
        if (Row row = std::static_pointer_cast<TQSettingItem>(item); row->itemType() == type) return row;
      }
    }
    throw std::runtime_error("no such row");
  }

  std::shared_ptr<KWSettingService> service = KWServiceManager::service<KWSettingService>();
};

TEST_F(SettingTree, TheRootAndVersionPagesShowTheCameraOnlyOnceItStreams) {
  app::setInfo({.bundleIdentifier = "host", .version = "2.5"});
  EXPECT_EQ(describe(service->fetchRootItems()), "20: 14 tap General | 20: 15 tap Help");
  EXPECT_EQ(describe(service->fetchHelpItems()), "0 info Version=2.5");

  ASSERT_TRUE(start());
  client.setEnableMeasture(true);
  EXPECT_EQ(describe(service->fetchRootItems()),
            "1 switch Measurement tools on | 20: 2 tap Image settings | 20: 3 tap Temperature settings | "
            "20: 14 tap General | 20: 15 tap Help");
  EXPECT_EQ(describe(service->fetchHelpItems()), "0 info Version=2.5, 0 info SN=" + camera->serialNumber());
}

TEST_F(SettingTree, OnlyThePageKeysLeadToPages) {
  const std::map<int, std::string> pages = {
      {2, "Image settings: 7 switch Automatic shutter, 25 switch Continuous shooting"},
      {3,
       "Temperature settings: 11 tap Temperature unit, 12 tap Temperature alarms, 13 switch Burn protection"},
      {11, "Temperature unit: 21 choice Celsius (°C) on, 22 choice Kelvin (K), 23 choice Fahrenheit (°F)"},
      {12,
       "Temperature alarms: 25 switch High-temperature alarm, 24 tap High threshold=30.0°C | "
       "20: 27 switch Low-temperature alarm, 26 tap Low threshold=0.0°C"},
      {14, "General: 16 tap Language, 17 tap Theme"},
      {15,
       "Help: 38 tap About us, 39 tap User agreement, 40 tap User guide, 41 tap Feedback, "
       "42 tap Version information"},
      {16, "Language: 28 choice Same as system, 29 choice Chinese, 30 choice English on"},
      {17, "Theme: 35 choice Same as system on, 36 choice Light, 37 choice Dark"},
  };
  // Goes through the row numbers as well as the page numbers, so a row that opens no page must
  // give no value. Key 42, the version row, is one of these, although fetchHelpItems() builds the
  // rows behind it.
  for (int key = 0; key <= 43; ++key) {
    const auto page = service->fetchItems(static_cast<Type>(key));
    EXPECT_EQ(page ? describe(*page) : "none", pages.contains(key) ? pages.at(key) : "none") << key;
  }
}

TEST_F(SettingTree, AFetchShowsTheValuesUnitAndLanguageOfItsMoment) {
  // Kept across the changes below to show that a fetched page is a snapshot: it stays English and
  // without the interval row, while a new fetch shows both changes.
  const Sections before = fetch(Type::imagePage);
  client.setMultiShotEnable(true);
  client.setLanguageModel(KWAssetsLanguageMode::chinese);
  EXPECT_EQ(describe(before), "Image settings: 7 switch Automatic shutter, 25 switch Continuous shooting");
  EXPECT_EQ(describe(fetch(Type::imagePage)),
            "图像设置: 7 switch 自动快门, 25 switch 连续拍照 on, 9 tap 连拍间隔=0.3s");

  const auto thresholdsIn = [&](TQTempUnitType unit) {
    client.setTempUnitType(unit);
    return rowOf(Type::alarmPage, Type::maxTempThreshold)->value()->text + " " +
           rowOf(Type::alarmPage, Type::minTempThreshold)->value()->text;
  };
  // The thresholds are stored in Celsius and converted when fetched: 30 °C is 303.15 K, shown with
  // one decimal as 303.1, and 30 × 1.8 + 32 gives 86.0 °F.
  EXPECT_EQ(thresholdsIn(TQTempUnitType::kelvin), "303.1K 273.1K");
  EXPECT_EQ(thresholdsIn(TQTempUnitType::fahrenheit), "86.0°F 32.0°F");
}

TEST_F(SettingTree, EachRowStoresItsSettingBeforeOrAfterTheHostHearsOfIt) {
  ASSERT_TRUE(start());
  TQSettingImpl& store = client.settingImpl();
  // Burn protection is on by default, so it is turned off here for its tap to make a visible
  // change from 0 to 1.
  store.setFireProtect(false);
  const auto unit = [&] { return static_cast<int>(store.tempUnitType()); };
  const auto language = [&] { return static_cast<int>(store.languageModel()); };
  const auto theme = [&] { return static_cast<int>(store.themeMode()); };
  // atTap is the stored value at the moment the listener hears of the tap, and afterwards the
  // value once the handler returns. Where they differ, the row stores after telling the host:
  // Kelvin is heard at 0 and ends at 1. Celsius is heard at 0 already, coming from 2, so it stores
  // first. The cases share one store and build on each other, so their order matters.
  const struct {
    Type page;
    Type row;
    std::function<int()> read;
    int atTap;
    int afterwards;
    bool rowOn = true;
  } cases[] = {
      {Type::none, Type::measurement, [&] { return store.enableMeasture(); }, 0, 1},
      {Type::none, Type::measurement, [&] { return store.enableMeasture(); }, 1, 0, false},
      // This one stores its switch as it finds it.
      {Type::imagePage, Type::autoShutter, [&] { return store.autoShutterEnable(); }, 1, 0, false},
      {Type::imagePage, Type::multiShot, [&] { return store.multiShotEnable(); }, 1, 1},
      {Type::measurementPage, Type::fireProtect, [&] { return store.fireProtect(); }, 0, 1},
      {Type::alarmPage, Type::maxTempAlarm, [&] { return store.enableMaxTempAlarm(); }, 1, 1},
      {Type::alarmPage, Type::minTempAlarm, [&] { return store.enableMinTempAlarm(); }, 1, 1},
      {Type::unitPage, Type::kelvin, unit, 0, 1},
      {Type::unitPage, Type::fahrenheit, unit, 1, 2},
      {Type::unitPage, Type::celsius, unit, 0, 0},
      {Type::languagePage, Type::chinese, language, 2, 1},
      {Type::languagePage, Type::systemLanguage, language, 1, 0},
      {Type::languagePage, Type::english, language, 0, 2},
      {Type::themePage, Type::darkTheme, theme, 0, 2},
      {Type::themePage, Type::lightTheme, theme, 2, 1},
      {Type::themePage, Type::systemTheme, theme, 1, 0},
      {Type::helpPage, Type::feedback, unit, 0, 0, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.row));
    const Row row = rowOf(test.page, test.row);
    std::vector<int> heard;
    // The listener refers to this round's row and list, so each round must set its own.
    service->setTapItem([&](const Row& tapped) {
      EXPECT_EQ(tapped, row);
      EXPECT_EQ(tapped->isOn() || tapped->isSingleSelect(), test.rowOn);
      heard.push_back(test.read());
    });
    work(row);
    // One element also proves that a tap is told exactly once.
    EXPECT_THAT(heard, testing::ElementsAre(test.atTap));
    EXPECT_EQ(test.read(), test.afterwards);
  }
}

TEST_F(SettingTree, RowsStillStoreWithoutAListenerOrAService) {
  // No listener has been set yet, so this tap must store without one.
  work(rowOf(Type::unitPage, Type::kelvin));
  EXPECT_EQ(client.tempUnitType(), TQTempUnitType::kelvin);

  const Row row = rowOf(Type::unitPage, Type::fahrenheit);
  service->setTapItem([](const Row&) { ADD_FAILURE() << "the row kept the service alive"; });
  // Both owners let go here. If the row held the service, the listener above would still be called
  // and fail the test; the tap must store all the same.
  service = nullptr;
  KWServiceManager::manager().releaseInstanceByType(KWServiceType::setting);
  work(row);
  EXPECT_EQ(client.tempUnitType(), TQTempUnitType::fahrenheit);
}

TEST(SettingItem, IsFortyPointsTallerThanItsTexts) {
  const ui::Font font = ui::Font::system(16);
  TQSettingItem row;
  // The height is computed from the texts, so the 99 has no effect and a row without texts stays
  // at 40.
  row.setCellHeight(99);
  EXPECT_EQ(row.cellHeight(), 40);
  row.setTitle(ui::StyledText{"Title", font});
  const double line = ui::measureText("Title", font).height;
  EXPECT_EQ(row.cellHeight(), 40 + line);
  row.setDetail(ui::StyledText{"Two\nlines", font});
  // One title line and two detail lines make three. The tolerance allows for a two-line text that
  // does not measure exactly twice one line.
  EXPECT_NEAR(row.cellHeight(), 40 + 3 * line, 1);
}

}  // namespace
}  // namespace talov7::test
