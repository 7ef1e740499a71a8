// The overlay's result tables, and which of the views over the picture takes a touch.

#include "talov7/widgets/isotherm/isother_view.hpp"
#include "widgets/overlay.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Adds nothing to a plain view but its type, by which the touch test below expects it to be
// treated differently.
class KWIsotherTempPickerView : public ui::View {};

// The overlay's fixture with the result tables switched on, and with helpers that read the tables
// and find the view under a touch.
class Results : public Overlay {
 protected:
  Results() { config->disableMeasureResultView = false; }

  /// Writes what a host would.
  static void measure(TQCanvasItemLine& item, float highest, float average, float lowest) {
    item.setTempUnit("°C");
    item.setResultMaxTempPre("Max ");
    item.setResultAverageTempPre("Avg ");
    item.setResultMinTempPre("Min ");
    item.setAverageTemp(average);
    // The extremes are placed at the item's own two ends, and their dots carry the highest and
    // lowest values that the table lists.
    item.setMaxTempDot(makeDot(item.startPoint(), ui::colors::red, highest));
    item.setMinTempDot(makeDot(item.endPoint(), ui::colors::blue, lowest));
  }

  /// The tables' texts, table by table and from the top down.
  std::vector<std::string> listed() {
    // Labels without text are left out, so a row that is laid out but empty does not count as
    // listed.
    auto labels = shownViews<ui::Label>(*view.tempResultContainerView());
    std::erase_if(labels, [](const auto& label) { return label->text().empty(); });
    const auto place = [](const auto& label) {
      // Labels of different tables have different parents, so their places are compared in shared
      // coordinates. The x comes first in the pair: a whole table is read before the one to its
      // right, provided that its labels share one left edge.
      const Point corner = label->convertTo(Point{}, nullptr);
      return std::pair(corner.x, corner.y);
    };
    std::sort(labels.begin(), labels.end(),
              [&](const auto& a, const auto& b) { return place(a) < place(b); });
    std::vector<std::string> texts;
    for (const auto& label : labels) texts.push_back(label->text());
    return texts;
  }

  ui::View* viewAt(Point point) const { return ui::screen::viewAt(view.convertTo(point, nullptr)); }
};

TEST_F(Results, TablesStandSideBySideAndListWhatTheHostWrites) {
  measure(*draw(Kind::circle, {250, 380}, {340, 470}), 60, 59.94F, 59);
  EXPECT_THAT(listed(), ElementsAre("C1", "Max 60.0°C", "Avg 59.9°C", "Min 59.0°C"));
  // Four rows of 14 points make the height of 56: the name, the highest, the average and the
  // lowest.
  EXPECT_EQ(view.tempResultCircleView()->frame(), (Rect{0, 5, 110, 56}));
  canvas->clearAllViews();

  // As floats, 23.45 and -0.05 lie slightly further from zero than the decimals, so to one place
  // they become 23.5 and -0.1.
  measure(*draw(Kind::rect, {40, 200}, {160, 300}), 100, 23.45F, -0.05F);
  // Nothing is written to this second rectangle, so it lists plain zeros without a prefix or a
  // unit.
  draw(Kind::rect, {220, 200}, {340, 300});
  const auto dot = placeDot({60, 400});
  dot->setResultPointTempPre("温度 ");
  dot->setPointTemp(36.64F);
  EXPECT_THAT(listed(), ElementsAre("P1", "温度 36.6", "R1", "Max 100.0°C", "Avg 23.5°C", "Min -0.1°C", "R2",
                                    "0.0", "0.0", "0.0"));
  EXPECT_EQ(view.tempResultDotView()->frame(), (Rect{0, 5, 110, 28}));
  EXPECT_EQ(view.tempResultRectView()->frame(), (Rect{112, 5, 110, 112}));

  measure(*draw(Kind::line, {120, 460}, {200, 360}), 41.2F, 30, 18.5F);
  // The lines' table goes between the dots' and the rectangles', although it was filled last. Each
  // table takes 110 points and a gap of 2, so the rectangles move on from 112 to 224.
  EXPECT_EQ(view.tempResultLineView()->frame(), (Rect{112, 5, 110, 56}));
  EXPECT_EQ(view.tempResultRectView()->frame().x, 224);
  draw(Kind::circle, {250, 380}, {340, 470});
  // Circles come last; a fourth table would reach past the 384-point picture, so it starts a row below the
  // tallest, the rectangles' 112 points.
  EXPECT_EQ(view.tempResultCircleView()->frame(), (Rect{0, 5 + 112 + 2, 110, 56}));
  picture->setBackgroundColor(ui::Color::hex(0x4A2B80));
  device::setScreen({window->bounds().size(), 2});
  savePicture("overlay");

  canvas->clearAllViews();
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Results, TablesWaitForTheEndOfADragAndNeverShowARemovedItem) {
  canvas->setItemsCount(2);
  for (int i = 1; i <= 3; ++i) placeDot({100.0 * i, 300})->setPointTemp(static_cast<float>(i));
  // The third dot pushes out the oldest, and the names are counted afresh: the dot with 2.0
  // becomes P1.
  EXPECT_THAT(listed(), ElementsAre("P1", "2.0", "P2", "3.0"));
  tap(view, {200, 300});
  EXPECT_THAT(listed(), ElementsAre("P1", "3.0"));

  press(view, {300, 300});
  moveTo(view, {300, 320});
  // Any waiting layout is done now, so that the old text below shows that the table holds back and
  // is not merely late.
  window->layoutIfNeeded();
  newest<TQCanvasItemDot>(Kind::dot)->setPointTemp(4);
  EXPECT_THAT(listed(), ElementsAre("P1", "3.0"));
  release(view, {300, 320});
  EXPECT_THAT(listed(), ElementsAre("P1", "4.0"));
  tap(view, {300, 320});
  EXPECT_THAT(listed(), IsEmpty());

  draw(Kind::rect, {100, 200}, {200, 300});
  // The finger takes the middle of the right edge, at x 200, onto the left edge at x 100; no row
  // may remain after that.
  drag(view, {200, 250}, {100, 250});
  EXPECT_THAT(listed(), IsEmpty());
}

TEST_F(Results, ARowReportsItsItemAsSoonAsTheFingerLands) {
  std::vector<std::shared_ptr<TQCanvasItemBase>> selected;
  canvas->setDidSelectItem([&](const auto& item) { selected.push_back(item); });
  placeDot({100, 300});
  const auto second = placeDot({200, 300});
  second->setPointTemp(20);
  press(*findLabel(*picture, "20.0"), {5, 5});
  EXPECT_THAT(selected, ElementsAre(second));
  second->setPointTemp(21);
  // The row was rewritten under the finger, so its label is found by the new text. Lifting the
  // finger must neither report the item again nor place or remove a dot.
  release(*findLabel(*picture, "21.0"), {5, 5});
  EXPECT_EQ(selected.size(), 1U);
  EXPECT_EQ(canvas->items().size(), 2U);
}

TEST_F(Results, TheOverlayGoesBehindTheHostsViewsWithItsTablesDirectlyAboveIt) {
  const auto host = addView(*window, {0, 0, 400, 560});
  const auto toolbar = addView(*host, {0, 520, 400, 40});
  // An origin other than zero shows below that joining the host's view leaves the overlay's frame
  // as it was.
  view.setOrigin({8, 4});
  canvas->setConfiger(config)->addSuperview(*host);
  placeDot({200, 300});
  EXPECT_EQ(view.frame(), (Rect{8, 4, 384, 512}));
  EXPECT_THAT(host->subviews(), ElementsAre(canvas->canvasView(), view.tempResultContainerView(), toolbar));

  // Also in a plain view, the container lets touches through.
  EXPECT_EQ(placeDot({300, 300})->tagName(), "P2");
}

TEST(ResultTables, ShrinkOnSmallPhones) {
  // The model is set before the views are made. Both sizes come to 0.55 of the usual ones: 110
  // becomes 60.5 and 14 becomes 7.7.
  device::setModel("iPhone8,4");
  EXPECT_DOUBLE_EQ(TQCanvasView().tempResultViewWidth(), 60.5);
  EXPECT_DOUBLE_EQ(TQCanvasTempResultView().rowHeight(), 7.7);
}

TEST_F(Results, OnlyOpaqueTablesSlidersAndPickersKeepTouchesFromTheOverlay) {
  placeDot({300, 480});
  ui::View& container = *view.tempResultContainerView();
  EXPECT_NE(viewAt({50, 24}), &view);
  view.tempResultDotView()->setAlpha(0.99);
  // The point lies in the dots' table, which covers y 5 to 33; the slightest transparency is
  // enough to let the touch through.
  EXPECT_EQ(viewAt({50, 24}), &view);

  addView(*addView(container, {0, 100, 100, 100}), {0, 0, 50, 50});
  EXPECT_EQ(viewAt({20, 120}), &view);

  const auto picker = addView<KWIsotherTempPickerView>(container, {0, 300, 100, 100});
  const auto wheel = addView(*picker, {0, 0, 50, 50});
  EXPECT_EQ(viewAt({20, 320}), wheel.get());
  // The picker keeps a touch only over its wheel. This point is in the picker but outside the
  // wheel's 50 points, so the overlay gets it.
  EXPECT_EQ(viewAt({80, 380}), &view);
  wheel->setUserInteractionEnabled(false);
  // With the wheel switched off, the touch over it falls to the picker and still does not reach
  // the overlay.
  EXPECT_EQ(viewAt({20, 320}), picker.get());

  const auto slider = addView<TQIsotherView>(container, {230, 100, 150, 300});
  slider->setMaxTemp(40);
  slider->setMinTemp(20);
  slider->setControlMaxTemp(35);
  // The handle has its place only after a layout, and the drag starts from that place.
  slider->layoutIfNeeded();
  drag(*slider->selectMaxTempView(), {-15, 5}, {-15, 29});
  // 24 points down take the limit from 35 to 33, so a degree is 12 points here.
  EXPECT_EQ(slider->controlMaxTemp(), 33);
  slider->hideViews();
  EXPECT_EQ(viewAt({340, 250}), &view);

  view.setUserInteractionEnabled(false);
  EXPECT_EQ(viewAt({200, 250}), window.get());
  picture->setHidden(true);
  EXPECT_EQ(viewAt({20, 320}), window.get());
}

}  // namespace
}  // namespace talov7::test
