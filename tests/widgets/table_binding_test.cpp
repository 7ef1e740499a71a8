/*
 * Drives a table through its data binding and compares the rows on the screen with the model
 * behind them. Sections of short words go into the binding, each cell copies its item's word into
 * its label when it appears, and the fixture reads the labels back as text such as "abc de".
 * Animated edits must change model and table together, while edits of the model alone show only
 * after a reload. Edit cases start from fresh sections, and the main loop runs for a second before
 * rows are read, so that no animation is still under way.
 */
#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/widgets/table/data_binding.hpp"

namespace talov7 {
namespace {

using namespace test;
using testing::ElementsAre;
using ui::RowAnimation;
using Items = KWTableItemSection::Items;
using Section = KWTableDataBinding::Section;

// An item that holds one word. Items that name no cell class of their own are shown by the cell
// registered as "WordCell", which goes with the class name given here.
struct Word : KWBaseTableItem {
  explicit Word(std::string word) : text(std::move(word)) {}
  std::string className() const override { return "Word"; }
  // Serves as the selector for sorting; words of equal length count as equal, so their order then
  // depends on the sort being stable.
  bool shorterThan(const Word& other) const { return text.size() < other.text.size(); }

  std::string text;
};

// Shows a word and counts how often it is loaded and how often it appears, which tells a reused
// cell from a new one.
struct WordCell : KWBaseTableItemCell {
  using KWBaseTableItemCell::KWBaseTableItemCell;

  void cellLoadSubViews() override {
    KWBaseTableItemCell::cellLoadSubViews();
    setLayoutMargins({0, 10, 0, 10});
    ++loads;
  }

  void cellWillAppear() override {
    // The cast is unchecked: a row shown by this cell must hold a `Word`.
    textLabel()->setText(static_cast<Word&>(*item()).text);
    ++appearances;
  }

  int loads = 0;
  int appearances = 0;
};

struct TallCell : WordCell {
  using WordCell::WordCell;
  // Static, so the height of a row can be had from the registered class before any cell exists.
  static double cellHeightWithItem(const KWBaseTableItem&) { return 70; }
};

/// One row for each letter.
Items rows(std::string_view letters) {
  Items items;
  for (const char letter : letters) items.push_back(std::make_shared<Word>(std::string(1, letter)));
  return items;
}

Section section(const Items& items) {
  auto made = std::make_shared<KWTableItemSection>();
  made->addItemsFromArray(items);
  return made;
}

Section section(std::string_view letters) {
  return section(rows(letters));
}

class TableBinding : public testing::Test {
 protected:
  TableBinding() {
    Clock::drive();
    KWBaseTableItemCell::registerClass<WordCell>("WordCell");
  }

  /// Starts again with the sections "abc" and "de" on the screen.
  void reset() {
    // Old sections go first, and `first` and `second` then point to new ones, so nothing that a
    // former case did to its sections carries over.
    binding->removeAllSections();
    binding->addSections({first = section("abc"), second = section("de")});
    // Adding sections without an animation changes only the model, so the table has to be told to
    // read it again.
    table->reloadData();
    table->layoutIfNeeded();
  }

  /// The rows on the screen once all has come to rest, with a space between sections.
  std::string shown() {
    // Rows are found by the centres of their cells, which are in their final places only after the
    // animations have ended.
    MainLoop::runFor(1s);
    std::string text;
    // Starts at section 0, so a space comes before the first letter if no row of that section is
    // on the screen.
    std::size_t current = 0;
    for (const auto& cell : table->visibleCells()) {
      const ui::IndexPath path = table->rowAt(cell->center()).value();
      if (std::exchange(current, path.section) != path.section) text += ' ';
      text += cell->textLabel()->text();
    }
    return text;
  }

  std::shared_ptr<ui::Window> window = showWindow({320, 480}, 2);
  std::shared_ptr<ui::TableView> table = addView<ui::TableView>(*window, window->bounds());
  // Held by pointer so that a test can replace the binding while the table stays. It is declared
  // after the table, since it is built on it.
  std::unique_ptr<KWTableDataBinding> binding = std::make_unique<KWTableDataBinding>(table);
  Section first;
  Section second;
};

TEST_F(TableBinding, ATapReachesTheRowsHandlerWhichMayReplaceTheBinding) {
  reset();
  Items tapped;
  second->items()[1]->setCellClickHandler([&](const auto& item, const std::any& object) {
    EXPECT_FALSE(object.has_value());
    EXPECT_EQ(item->indexPath(), (ui::IndexPath{1, 1}));
    tapped.push_back(item);
  });
  tap(*findLabel(*table, "e"));
  tap(*findLabel(*table, "a"));
  EXPECT_THAT(tapped, ElementsAre(second->items()[1]));
  EXPECT_FALSE(table->selectedRow());

  first->items()[0]->setCellClickHandler([&](const auto& item, const auto&) {
    // The item drops its handler while that handler is running, and the next line destroys the
    // binding that called it. Whoever makes the call must keep the function alive until it
    // returns, as the lambda goes on using what it captured.
    item->setCellClickHandler({});
    binding = std::make_unique<KWTableDataBinding>(table);
    binding->addSection(section("xy"));
  });
  tap(*findLabel(*table, "a"));
  EXPECT_EQ(shown(), "xy");
  // The old binding is gone, and a section that outlives it must not keep pointing to it.
  EXPECT_EQ(second->dataBinding(), nullptr);
}

TEST_F(TableBinding, CellsAreLoadedOnceAndShownForEachRowThatScrollsIn) {
  binding->addSection(section("abcdefghijklmnopqrstuvwxyz"));
  int scrolls = 0;
  binding->setTableViewDidScroll([&] { ++scrolls; });
  const auto topCell = std::dynamic_pointer_cast<WordCell>(table->cellForRow({0, 0}));
  // Eleven rows of 44 points are 484, and the finger goes 8 further, which do not scroll the
  // table. The top row is then l, the twelfth letter, and the 480 points of the screen end within
  // v. The whole way is one step, hence one scroll report.
  drag(*window, {100, 470}, {100, 470 - 8 - 11 * 44}, 1);
  EXPECT_EQ(shown(), "lmnopqrstuv");
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(topCell->loads, 1);
  // The cell of the first row appeared again for a row that scrolled in, without being loaded a
  // second time.
  EXPECT_EQ(topCell->appearances, 2);
}

TEST_F(TableBinding, FindsEachRowsCellClassByName) {
  KWBaseTableItemCell::registerClass<TallCell>("Tall");
  KWBaseTableItemCell::registerClass<TallCell>("Drawn");
  const auto fromNib = std::make_shared<WordCell>();
  // The same name now stands for both a class and a nib. The nib supplies the cell, while the
  // height of 70 still comes from the class.
  KWBaseTableItemCell::registerNib("Drawn", [&] { return fromNib; });
  const Items items = rows("abcd");
  items[0]->setCellHeight(30);
  items[0]->setCellIdentifer("own");
  items[1]->setRegisterCellClassName("Tall");
  items[2]->setRegisterCellClassName("Drawn");
  items[3]->setRegisterCellClassName("Missing");
  bool missingTapped = false;
  items[3]->setCellClickHandler([&](const auto&, const auto&) { missingTapped = true; });
  binding->addSection(section(items));

  // Capturing starts before the table is first asked for its cells, as the message about the
  // missing class is written when that row's cell is made.
  ConsoleCapture console;
  std::vector<std::pair<std::string, double>> cells;
  for (const auto& cell : table->visibleCells())
    cells.emplace_back(cell->reuseIdentifier(), cell->frame().height);
  using testing::Pair;
  // The first row's own height and identifier win over those of its class. The last row, whose
  // class is unknown, gets a cell with no identifier and the usual 44 points; it shows no text but
  // still takes taps.
  EXPECT_THAT(cells, ElementsAre(Pair("own", 30), Pair("Tall", 70), Pair("Drawn", 70), Pair("", 44)));
  EXPECT_EQ(table->cellForRow({0, 2}), fromNib);
  EXPECT_EQ(fromNib->loads, 1);
  EXPECT_EQ(shown(), "abc");
  EXPECT_THAT(console.take(), testing::HasSubstr("Missing"));
  tap(*table->cellForRow({0, 3}));
  EXPECT_TRUE(missingTapped);
}

TEST_F(TableBinding, EditsChangeModelAndTableAlike) {
  constexpr auto kFade = RowAnimation::fade;
  // Changes the model only, so the capital shows just where an edit reloads that row: reloading
  // row 1 or the first section leaves "de" as it was.
  const auto rename = [&] { static_cast<Word&>(*second->items()[0]).text = "D"; };
  const std::pair<Task, const char*> animated[] = {
      {[&] {
         // Indexes for insertion count in the finished section: x becomes row 0 of "xabc", and y
         // row 2 of "xaybc".
         first->insertRows(rows("xy"), {0, 2}, kFade);
       },
       "xaybc de"},
      {[&] { second->addRows(rows("xy"), kFade); }, "abc dexy"},
      {[&] {
         // Indexes for deletion count in the section as it was, so a and c go; taken one after the
         // other, the 2 would miss once a had gone.
         first->deleteRowsAtIndexes({0, 2}, kFade);
       },
       "b de"},
      {[&] {
         // A row of another section is passed over: b goes and d stays.
         first->deleteRows({first->items()[1], second->items()[0]}, kFade);
       },
       "ac de"},
      {[&] { std::exchange(first, nullptr).get()->deleteSectionWithAnimation(kFade); }, "de"},
      {[&] { rename(), second->reloadSectionWithAnimation(kFade); }, "abc De"},
      {[&] { rename(), second->reloadRowsAtIndexes({0}, kFade); }, "abc De"},
      {[&] { rename(), second->reloadRowsAtIndexes({1}, kFade); }, "abc de"},
      {[&] { rename(), binding->reloadSections({first}, kFade); }, "abc de"},
      {[&] { rename(), binding->reloadAllSectionsWithRowAnimation(kFade); }, "abc De"},
      {[&] {
         rename(), binding->reloadRowsAtIndexPaths({{1, 0}}, kFade);
       },
       "abc De"},
      {[&] {
         binding->insertSections({section("x"), section("y")}, {0, 2}, kFade);
       },
       "x abc y de"},
      {[&] {
         // The section "x" was never in the binding, so only `first` is deleted.
         binding->deleteSections({section("x"), first}, kFade);
       },
       "de"},
      {[&] {
         // Each row goes with the path at its own place in the list, but the lower positions are
         // filled first: z at 0 and then x at 2 give "zaxbc". In the order given, x would end up
         // after b.
         binding->insertRows(rows("xyz"), {{0, 2}, {1, 0}, {0, 0}}, kFade);
       },
       "zaxbc yde"},
      {[&] {
         binding->deleteRowsAtIndexPaths({{0, 0}, {0, 1}, {1, 1}}, kFade);
       },
       "c d"},
      {[&] {
         binding->addSections({section("x")}, kFade);
         // The second edit comes while the first is still being animated, and must find the new
         // section in both model and table.
         binding->sections()[2]->addRows(rows("y"), kFade);
       },
       "abc de xy"},
      // Positions outside the model, and a section that has left it.
      {[&] { first->insertRows(rows("xy"), {9}, kFade); }, "abcx de"},
      {[&] {
         // Section 5 does not exist, so x is dropped. Row 7 is past the end of "de", so y is added
         // last, and the third path has no row left to place.
         binding->insertRows(rows("xy"), {{5, 0}, {1, 7}, {0, 0}}, kFade);
       },
       "abc dey"},
      {[&] {
         // Section 0 has no row 3 and there is no section 4, so only d is deleted.
         binding->deleteRowsAtIndexPaths({{0, 3}, {4, 0}, {1, 0}}, kFade);
       },
       "abc e"},
      {[&] {
         binding->deleteSectionsAtIndexSet({1, 2}, kFade);
       },
       "abc"},
      {[&] { second->deleteSectionWithAnimation(kFade), second->deleteSectionWithAnimation(kFade); }, "abc"},
  };
  for (const auto& [edit, expected] : animated) {
    reset();
    edit();
    EXPECT_EQ(shown(), expected);
  }
}

TEST_F(TableBinding, EditsOfTheModelAloneShowAfterAReload) {
  // None of these calls takes an animation. The first case also adds a null item, which must leave
  // no row behind.
  const std::pair<Task, const char*> edits[] = {
      {[&] { first->insertItem(rows("x")[0], 1), first->addItem(nullptr); }, "axbc de"},
      {[&] { first->addItemsFromArray(first->items()), first->removeItem(first->items()[0]); }, "bcbc de"},
      {[&] {
         // The same item is in the section twice, and the range starts at 1, so the copy at the
         // end goes and the first a stays. The range may reach past the last item.
         first->addItem(first->items()[0]), first->removeItem(first->items()[0], {1, 9});
       },
       "abc de"},
      {[&] {
         // 1 + SIZE_MAX wraps round to 0, yet the range must still mean everything from b onwards.
         first->removeItemsInRange({1, SIZE_MAX}), second->removeLastItem();
       },
       "a d"},
      {[&] { second->removeAllItems(), second->removeLastItem(), first->removeItemAtIndex(3); }, "abc"},
      {[&] { binding->insertSection(section("x"), 1), binding->removeLastSection(); }, "abc x"},
      {[&] {
         // `first` is at position 0, outside the range {1, 1}, so it stays; the next call removes
         // `second`, though its range goes beyond the last section.
         binding->removeSection(first, {1, 1}), binding->removeSectionInRange({1, 5});
       },
       "abc"},
      {[&] {
         first->insertItem(std::make_shared<Word>("xx"), 1);
         // Only "xx" may move: a, b and c are equally long and must keep their order.
         first->sortItemsUsingSelector(&Word::shorterThan);
       },
       "abcxx de"},
  };
  for (const auto& [edit, expected] : edits) {
    reset();
    edit();
    EXPECT_EQ(shown(), "abc de");
    table->reloadData();
    EXPECT_EQ(shown(), expected);
  }
}

TEST_F(TableBinding, PositionsFollowTheModelAndAStaleTableDoesNoHarm) {
  reset();
  const auto row = first->items()[2];
  binding->removeSection(first);
  first->removeItem(row);
  EXPECT_EQ(second->items()[1]->indexPath(), (ui::IndexPath{0, 1}));
  // A removed row still knows its section but no longer has a position. The link does not keep the
  // section alive: once the last owner lets go, it reads as null.
  EXPECT_EQ(row->section(), first.get());
  EXPECT_FALSE(row->indexPath());
  EXPECT_EQ(binding->itemAtIndexPath({0, 2}), nullptr);
  // The table still shows e in section 1, which the model no longer has, so the tap asks for a row
  // that does not exist.
  tap(*findLabel(*table, "e"));
  first.reset();
  EXPECT_EQ(row->section(), nullptr);
}

TEST_F(TableBinding, HeadersAndFootersNeedATitleAndAHeight) {
  const auto words = [](std::initializer_list<const char*> texts) {
    Items items;
    for (const char* text : texts) items.push_back(std::make_shared<Word>(text));
    return section(items);
  };
  binding->addSections(
      {first = words({"Celsius ℃", "Fahrenheit ℉"}), second = words({"自动快门", "摄氏度℃"})});
  first->setHeaderTitle("Temperature unit 温度单位");
  first->setHeaderHeight(30);
  first->setFooterTitle("A footer that is longer than its label");
  first->setFooterHeight(24);
  second->setHeaderHeight(20);
  second->setFooterTitle("No height");

  const auto header = findLabel(*table, *first->headerTitle());
  const auto footer = findLabel(*table, *first->footerTitle());
  EXPECT_EQ(header->convertTo(header->bounds(), nullptr), (Rect{10, 8, 300, 30}));
  EXPECT_EQ(footer->convertTo(footer->bounds(), nullptr), (Rect{10, 126, 100, 24}));
  // All that lies above adds up: 8 points over the first label, its height of 30, two rows of 44,
  // the footer's 24 and the second header's 20, which takes room even without a title.
  EXPECT_EQ(table->rectForRow({1, 0})->y, 170);
  EXPECT_EQ(binding->viewForHeader(*table, 1), nullptr);
  EXPECT_EQ(binding->viewForFooter(*table, 1), nullptr);
  // The smallest normal double: a footer without a height takes no visible room, yet the answer is
  // above zero.
  EXPECT_EQ(binding->heightForFooter(*table, 1), 2.2250738585072014e-308);
  EXPECT_THAT(pixelAt(*table, {300, 4}), IsColor(ui::Color::hex(0xFAFAFA), 0.5));
  EXPECT_EQ(header->textColor(), ui::Color::dynamic(ui::colors::gray, ui::Color::gray(1, 0.7)));
  EXPECT_EQ(footer->textColor(), ui::Color::dynamic(ui::colors::gray, ui::colors::white));

  savePicture("table-light");
  app::setInterfaceStyleOverride(InterfaceStyle::dark);
  savePicture("table-dark");
}

}  // namespace
}  // namespace talov7
