/*
 * Checks a scrolling table against a delegate whose nested vectors of strings are the whole data
 * model. A test first edits those vectors and then calls the matching update on the table, which
 * reads the model back through the delegate. The table lies at 0,100 in its window, is 200 high
 * and has rows of 50 unless a test changes them, and the expected rows and offsets follow from
 * these numbers. The texts of the visible cells serve as the view of the outcome.
 */
#include "talov7/view/table_view.hpp"

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::ui {
namespace {

using namespace test;
using testing::ElementsAre;
using Texts = std::vector<std::string>;

struct List : TableDelegate {
  std::size_t numberOfSections(TableView&) override { return sections.size(); }
  std::size_t numberOfRows(TableView&, std::size_t section) override { return sections[section].size(); }
  std::shared_ptr<TableCell> cellForRow(TableView& table, IndexPath path) override {
    auto cell = table.dequeueReusableCell("row");
    // Zero lifts the limit on lines, which the test of automatic heights needs for its text of
    // four lines.
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setText(sections.at(path.section).at(path.row));
    return cell;
  }
  void didSelectRow(TableView&, IndexPath path) override {
    tapped.push_back(sections.at(path.section).at(path.row));
  }
  void didScroll(TableView&) override { ++scrolls; }
  void willDisplayCell(TableView&, TableCell&, IndexPath path) override {
    if (onDisplay) onDisplay(path);
  }
  // Without a header view the height is zero, so rows start at the very top of their section.
  double heightForHeader(TableView&, std::size_t) override { return header ? 20 : 0; }
  std::shared_ptr<View> viewForHeader(TableView&, std::size_t) override { return header; }

  std::function<void(IndexPath)> onDisplay;
  std::shared_ptr<View> header;
  std::vector<Texts> sections;
  Texts tapped;
  int scrolls = 0;
};

class Table : public testing::Test {
 protected:
  Table() {
    Clock::drive();
    table->setRowHeight(50);
    table->setDelegate(list.get());
    // Counting in the factory tells new cells from reused ones, as a reused cell does not pass
    // through here.
    table->registerCell("row", [this] {
      ++cellsMade;
      return std::make_shared<TableCell>();
    });
  }

  Texts shown() {
    Texts texts;
    for (const auto& cell : table->visibleCells()) texts.push_back(cell->textLabel()->text());
    return texts;
  }

  std::shared_ptr<Window> window = showWindow();
  std::shared_ptr<TableView> table = addView<TableView>(*window, {0, 100, 300, 200});
  // The table gets a bare pointer to this object and does not own it. Being declared after the
  // table, the list is destroyed first, so the table must cope with losing it.
  std::unique_ptr<List> list = std::make_unique<List>();
  int cellsMade = 0;
};

TEST_F(Table, ScrollsWithinItsContentsOnAHandfulOfCells) {
  list->sections.resize(1);
  for (int row = 0; row < 1000; ++row) list->sections[0].push_back(std::to_string(row));
  // Dragging up by 125 shows the contents from 125 to 325, which touches rows 2 to 6. The tap at
  // 130 is 30 below the table's top, so at 155 in the contents, in row 3.
  drag(*window, {50, 250}, {50, 125});
  EXPECT_THAT(shown(), ElementsAre("2", "3", "4", "5", "6"));
  EXPECT_EQ(list->scrolls, 4);
  EXPECT_FALSE(table->selectedRow());
  tap(*window, {50, 130});
  EXPECT_THAT(list->tapped, ElementsAre("3"));

  // The huge wheel step is held at the end: 1000 rows of 50 less the height of 200 gives 49800,
  // the top of row 996. Five cells, the most in sight at one time, have served every position.
  screen::wheel({50, 150}, {0, 1e9});
  EXPECT_THAT(shown(), ElementsAre("996", "997", "998", "999"));
  EXPECT_EQ(cellsMade, 5);
  // The tap selected the cell of row 3, and a reused cell must not carry that selection to another
  // row.
  for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->selected());

  list->sections[0].resize(2);
  table->reloadData();
  EXPECT_THAT(shown(), ElementsAre("0", "1"));
  EXPECT_EQ(table->contentOffset(), 0);
}

TEST_F(Table, ARowIsChosenOnlyWhenThePressEndsOnIt) {
  list->sections = {{"a", "b", "c", "d", "e"}};
  // The five rows are 250 high in a table of 200, so there would be 50 to scroll; an offset of
  // zero after the wheel shows that the setting holds. The press is on the first row and the
  // release at 70 on the second, and neither is chosen.
  table->setScrollEnabled(false);
  press(*table, {250, 10});
  EXPECT_THAT(pixelAt(*table, {250, 10}), IsColor(Color::gray(0.875)));
  release(*table, {250, 70});
  screen::wheel({50, 150}, {0, 30});
  EXPECT_THAT(list->tapped, ElementsAre());
  EXPECT_THAT(pixelAt(*table, {250, 10}), IsColor(colors::white));
  EXPECT_EQ(table->contentOffset(), 0);
}

TEST_F(Table, AutomaticRowsTakeTheHeightOfTheirText) {
  list->sections = {{"one", "1\n2\n3\n4", "last"}};
  table->setRowHeight(kAutomaticDimension);
  table->setTableHeaderView(std::make_shared<View>(Rect{0, 0, 1, 8}));
  // The text gets 16 of padding, while single lines take 44. The second row starts at 52, below
  // the header view of 8 and the first row of 44.
  const double tall = 16 + measureText("1\n2\n3\n4", {}).height;
  EXPECT_EQ(table->rectForRow({0, 1}), (Rect{0, 52, 300, tall}));
  EXPECT_EQ(table->cellForRow({0, 2})->frame(), (Rect{0, 52 + tall, 300, 44}));
  EXPECT_FALSE(table->rectForRow({0, 3}));
}

TEST_F(Table, UpdatesLeaveTheOtherRowsTheirCells) {
  list->sections = {{"a", "b"}, {"c"}};
  const auto c = table->cellForRow({1, 0});
  // The order matters here: the texts and the position of c must be final while the animation may
  // still run, and after a second the table may have no subviews left over from rows that went.
  // The row c must keep the very same cell throughout.
  const auto check = [&](const Texts& expected, double top) {
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(c->frame().y, top);
    EXPECT_EQ(table->cellForRow(table->rowAt({1, top}).value()), c);
    MainLoop::runFor(1s);
    EXPECT_EQ(table->subviews().size(), expected.size());
  };

  list->sections = {{"c"}};
  table->deleteSections({0}, RowAnimation::left);
  EXPECT_TRUE(c->isAnimating());
  check({"c"}, 0);
  list->sections = {{"x", "y", "c", "z"}};
  // Inserted paths count in the new arrangement and may come in any order: x, y and z land at 0, 1
  // and 3 around c.
  table->insertRows({{0, 3}, {0, 0}, {0, 1}}, RowAnimation::fade);
  check({"x", "y", "c", "z"}, 100);
  list->sections = {{"y", "c"}};
  // Deleted paths count in the old arrangement, so 0 and 3 are x and z, and c moves up from 100 to
  // 50.
  table->deleteRows({{0, 0}, {0, 3}}, RowAnimation::none);
  check({"y", "c"}, 50);
  list->sections = {{"n"}, {"y", "c"}};
  table->insertSections({0}, RowAnimation::top);
  check({"n", "y", "c"}, 100);
  list->sections = {{"n"}, {"Y", "c"}};
  table->reloadRows({{1, 0}}, RowAnimation::automatic);
  check({"n", "Y", "c"}, 100);
  list->sections = {{}, {"Y", "c"}};
  table->reloadSections({0}, RowAnimation::right);
  check({"Y", "c"}, 50);
}

TEST_F(Table, ARowThatComesIntoSightMayChangeTheTable) {
  list->sections = {{"a", "more", "end"}};
  // This reference stays valid because the test assigns to the rows and does not replace the
  // sections.
  Texts& rows = list->sections[0];
  // The delegate changes the table from inside the table's own call, and asks for the content
  // height as well to force the new state to be worked out there. It deletes two paths, so "more"
  // must be followed by exactly one row.
  list->onDisplay = [&](IndexPath path) {
    if (rows[path.row] != "more") return;
    rows.resize(path.row);
    table->deleteRows({path, {0, path.row + 1}}, RowAnimation::fade);
    table->contentHeight();
  };
  EXPECT_THAT(shown(), ElementsAre("a"));

  rows = {"a", "b", "more", "end"};
  table->insertRows({{0, 1}, {0, 2}, {0, 3}}, RowAnimation::fade);
  EXPECT_THAT(shown(), ElementsAre("a", "b"));
}

TEST_F(Table, AHeaderThatTheDelegateKeepsOutlastsAnimatedUpdates) {
  list->header = std::make_shared<View>();
  list->sections = {{"a"}};
  // The point is 10,10 in the table, within the header's height of 20. Waiting a second first lets
  // a fading copy of the old header finish, since its end must not remove the view that has come
  // back as the new one.
  const auto headerShows = [&] {
    MainLoop::runFor(1s);
    return screen::viewAt({10, 110}) == list->header.get();
  };
  EXPECT_TRUE(headerShows());
  table->reloadSections({0}, RowAnimation::fade);
  EXPECT_TRUE(headerShows());

  list->sections = {};
  table->deleteSections({0}, RowAnimation::fade);
  EXPECT_FALSE(headerShows());
  list->sections = {{"b"}};
  table->reloadData();
  EXPECT_TRUE(headerShows());
}

TEST_F(Table, SurvivesAnUpdateThatDoesNotMatchAndALostDelegate) {
  list->sections = {{"a", "b"}};
  // Called for its effect: the table takes in the two rows before the model changes under it.
  shown();
  list->sections = {{"x"}, {"y"}};
  // The path exists in neither arrangement, and the model has changed in another way. The table is
  // expected to fall back on what the delegate now says.
  table->deleteRows({{7, 7}}, RowAnimation::fade);
  EXPECT_THAT(shown(), ElementsAre("x", "y"));

  list.reset();
  tap(*table, {10, 10});
  table->reloadData();
  EXPECT_THAT(shown(), ElementsAre());
}

}  // namespace
}  // namespace talov7::ui
