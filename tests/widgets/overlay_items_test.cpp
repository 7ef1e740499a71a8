// Making, keeping and removing the overlay's items.

#include "widgets/overlay.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(OverlayItem, NamesFollowClassIndexAndCustomName) {
  struct HostDot : TQCanvasItemDot {};
  struct HostLine : TQCanvasItemLine {};
  // The index starts at 0 and names count from 1. A class derived from the dot keeps the letter P,
  // while one derived from the line gets the number alone.
  EXPECT_EQ(HostDot().tagName(), "P1");
  EXPECT_EQ(HostLine().tagName(), "1");

  TQCanvasItemRect item;
  item.setIndex(2);
  item.setCustomName("");
  EXPECT_EQ(item.tagName(), "R3");
  item.setEnableCustomTagName(true);
  EXPECT_EQ(item.tagName(), "");
  item.setEnableCustomTagName(false);
  item.setCustomName("Boiler");
  EXPECT_EQ(item.tagName(), "Boiler");
}

TEST(OverlayItem, ConvertsEachAxisByItsOwnRatioAndGivesZeroWithoutASize) {
  TQCanvasItemLine line;
  line.setStartPoint({100, 40});
  line.setEndPoint({20, 80});
  line.setImageWidth(192);
  line.setImageHeight(128);
  // Without a content size there is no ratio to convert by, so the results are 0 and not the
  // outcome of a division by zero.
  EXPECT_EQ(line.lineImageStartPoint(), Point{});
  EXPECT_EQ(line.areaHeight(), 0);

  line.setContentWidth(384);
  line.setContentHeight(512);
  // x is halved (192 / 384) and y quartered (128 / 512). The line's points keep their direction,
  // while the rectangle's are sorted on each axis.
  EXPECT_EQ(Ends(line.lineImageStartPoint(), line.lineImageEndPoint()), Ends({50, 10}, {10, 20}));
  EXPECT_EQ(Ends(line.rectImageStartPoint(), line.rectImageEndPoint()), Ends({10, 10}, {50, 20}));
  EXPECT_EQ((Size{line.areaWidth(), line.areaHeight()}), (Size{40, 10}));
  EXPECT_EQ(line.imagePointToUIPoint({50, 10}), (Point{100, 40}));
  line.setImageWidth(0);
  EXPECT_EQ(line.imagePointToUIPoint({50, 10}), (Point{0, 40}));
}

TEST_F(Overlay, ADragMakesAnItemOfTheChosenKindAndReportsEachStep) {
  for (const Kind kind : {Kind::line, Kind::rect, Kind::circle}) {
    // The items share one place. That works because those of an earlier kind do not take the
    // touches of the next drag.
    const auto item = draw(kind, {300, 200}, {100, 120});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shapeType(), kind);
    EXPECT_EQ(Ends(item->lineImageStartPoint(), item->lineImageEndPoint()), Ends({150, 100}, {50, 60}));
    EXPECT_EQ(item->itemView()->frame(), (Rect{100, 120, 200, 80}));
    EXPECT_THAT(takeChanges(), ElementsAre(true, true, true, true, true, false));
  }
  EXPECT_EQ(draw<TQCanvasItemDot>(Kind::dot, {300, 200}, {100, 120})->imagePoint(), (Point{50, 60}));
  EXPECT_THAT(names(), ElementsAre("L1", "R1", "C1", "P1"));
  EXPECT_EQ(canvas->items().size(), 4U);
}

TEST_F(Overlay, ATapPlacesOnlyDotsAndTheKindNoneNothingAtAll) {
  drag(view, {100, 100}, {200, 200});
  for (const Kind kind : {Kind::none, Kind::line, Kind::rect, Kind::circle}) {
    canvas->switchShapeType(kind);
    tap(view, {100, 100});
  }
  EXPECT_THAT(view.subviews(), IsEmpty());
  EXPECT_THAT(changes, IsEmpty());

  EXPECT_EQ(placeDot({100, 100})->point(), (Point{100, 100}));
  EXPECT_THAT(changes, ElementsAre(false));
}

TEST_F(Overlay, NewItemsStayTenPointsFromTheNearEdgesAndOneFromTheFarOnes) {
  EXPECT_EQ(placeDot({3, 3})->point(), (Point{10, 10}));
  EXPECT_EQ(endsOf(*draw(Kind::rect, {3, 3}, {400, 530})), Ends({10, 10}, {383, 511}));
}

TEST_F(Overlay, WhatEndsWithinTwoImagePixelsIsDiscarded) {
  // Two points make one image pixel, so 4 points are 2 pixels and go, while 5 are 2.5 and stay.
  // One short side drops a rectangle, a line must be short on both axes, and a circle stays even
  // with no width.
  const struct {
    Kind kind;
    Size points;
    bool kept;
  } cases[] = {
      {Kind::rect, {100, 4}, false}, {Kind::rect, {4, 100}, false}, {Kind::rect, {5, 5}, true},
      {Kind::line, {4, 4}, false},   {Kind::line, {100, 0}, true},  {Kind::line, {0, 5}, true},
      {Kind::circle, {0, 5}, true},
  };
  for (const auto& [kind, points, kept] : cases) {
    SCOPED_TRACE(testing::PrintToString(points));
    const Point end{100 + points.width, 100 + points.height};
    EXPECT_EQ(draw(kind, {100, 100}, end) != nullptr, kept);
    EXPECT_FALSE(view.isDrawing());
    // The host gets an item back in either case, and an index of -1 tells that it was not kept. A
    // kept one follows the drawn one, hence 1.
    EXPECT_EQ(canvas->addShaper({100, 100}, end, kind)->index(), kept ? 1 : -1);
    EXPECT_EQ(view.subviews().size(), kept ? 2U : 0U);
    canvas->clearAllViews();
  }
  // Image coordinates now come out as 0, so even a line of 200 points each way counts as too
  // short.
  config->imageWidth = config->imageHeight = 0;
  EXPECT_FALSE(draw(Kind::line, {100, 100}, {300, 300}));
}

TEST_F(Overlay, TheCountLimitsEachKindAndTheNewestItemsStay) {
  const struct {
    // No value means 3; 0 is raised to 1, 20 is cut to 15, and -1 gives 15 too.
    std::optional<std::int64_t> count;
    std::size_t kept;
  } cases[] = {{std::nullopt, 3}, {0, 1}, {2, 2}, {20, 15}, {-1, 15}};
  for (const auto& [count, kept] : cases) {
    canvas->clearAllViews();
    canvas->setItemsCount(count);
    // The dots are 30 points apart, because a tap within reach of an earlier dot would delete it
    // and place none.
    for (int i = 1; i <= 16; ++i) placeDot({100, 30.0 * i});
    ASSERT_EQ(canvas->items().size(), kept);
    EXPECT_EQ(view.subviews().size(), kept);
    // With 3 kept, dots 14 to 16 remain, and the oldest is at 30 * 14 = 420.
    EXPECT_EQ(canvas->items().front()->itemView()->center().y, 30.0 * (17 - kept));
    EXPECT_EQ(names().back(), "P" + std::to_string(kept));
  }
  // A list that is longer than a lowered limit loses only one item for each new one.
  canvas->setItemsCount(2);
  placeDot({200, 100});
  EXPECT_EQ(canvas->items().size(), 15U);
}

TEST_F(Overlay, TheSingleModeReplacesAnItemTogetherWithItsMarkers) {
  canvas->switchDrawType(TQCanvasDrawType::single);
  // A count of 5 does not take hold in the single mode, and the limit is still 1 after the way
  // back.
  canvas->setItemsCount(5);
  draw(Kind::rect, {50, 50}, {150, 150})->setMaxTempDot(makeDot({100, 100}));
  const auto second = draw(Kind::rect, {200, 200}, {300, 300});
  EXPECT_THAT(view.subviews(), ElementsAre(second->itemView()));
  EXPECT_THAT(names(), ElementsAre("R1"));

  canvas->switchDrawType(TQCanvasDrawType::multiple);
  EXPECT_EQ(canvas->itemsCount(), 1);
}

TEST_F(Overlay, AChangeOfModeResetsTheKindAndClearsItemsAndSomeMarkers) {
  canvas->setMaxTempItemDot(makeDot({40, 400}));
  canvas->setMinTempItemDot(makeDot({80, 400}));
  canvas->setCenterTempItemDot(makeDot({120, 400}));
  canvas->setHighlightTempItemDot(makeDot({160, 400}));
  canvas->setTargetTempItemDot(makeDot({200, 400}));
  placeDot({100, 100});

  // In turn: no change, a change, no change, a change back.
  using enum TQCanvasDrawType;
  // Six views are five markers and a dot. Going to single clears the dot, and going back also
  // clears the maximum, minimum and centre markers, so highlight and target stay. Choosing single
  // again still resets the kind, which choosing multiple again does not.
  const struct {
    TQCanvasDrawType mode;
    Kind kindAfter;
    std::size_t viewsAfter;
  } steps[] = {
      {multiple, Kind::dot, 6}, {single, Kind::none, 5}, {single, Kind::none, 5}, {multiple, Kind::none, 2}};
  for (const auto& [mode, kindAfter, viewsAfter] : steps) {
    canvas->switchShapeType(Kind::dot)->switchDrawType(mode);
    EXPECT_EQ(view.shapeType(), kindAfter);
    EXPECT_EQ(view.subviews().size(), viewsAfter);
  }
  canvas->setHighlightTempItemDot(nullptr);
  EXPECT_THAT(view.subviews(), ElementsAre(view.out_targetTempItemDotView()));
}

TEST_F(Overlay, ChangingTheKindInMidDragDropsThePreviewAndEndsTheDrawing) {
  canvas->switchShapeType(Kind::rect);
  press(view, {100, 100});
  moveTo(view, {200, 200});
  EXPECT_TRUE(view.isDrawing());
  EXPECT_THAT(pixelAt(view, {150, 200}), IsColor(ui::colors::white));
  // The white pixel belongs to the preview's bottom edge; the item joins the list only at the
  // release.
  EXPECT_THAT(canvas->items(), IsEmpty());

  takeChanges();
  canvas->switchShapeType(Kind::line);
  EXPECT_FALSE(view.isDrawing());
  release(view, {250, 250});
  EXPECT_THAT(view.subviews(), IsEmpty());
  EXPECT_THAT(changes, ElementsAre(false));
  EXPECT_EQ(endsOf(*draw(Kind::line, {50, 50}, {90, 90})), Ends({50, 50}, {90, 90}));
}

TEST_F(Overlay, AfterTheHostAddsAnItemTheUserDrawsNothingUntilAKindIsChosen) {
  canvas->switchShapeType(Kind::line);
  const auto rect = canvas->addShaper({10, 10}, {110, 60}, Kind::rect);
  EXPECT_EQ(rect->itemView()->frame(), (Rect{10, 10, 100, 50}));
  EXPECT_FALSE(canvas->addShaper({10, 10}, {110, 60}, Kind::none));
  drag(view, {200, 200}, {300, 300});
  // This tap hits the rectangle's middle and would delete it if its kind were active.
  tap(view, {60, 35});
  EXPECT_THAT(canvas->items(), ElementsAre(rect));
  EXPECT_EQ(canvas->currentShapeType(), Kind::line);

  canvas->switchShapeType(Kind::rect);
  tap(view, {60, 35});
  EXPECT_THAT(canvas->items(), IsEmpty());
}

TEST_F(Overlay, TheHostMayDropTheOverlayWhenItHearsOfADrag) {
  for (const bool editing : {false, true}) {
    auto own = TQCanvas::create()->setConfiger(config)->addSuperview(*picture);
    // Both overlays lie on the same picture, so the fixture's own must not take the touches.
    view.setHidden(true);
    if (editing) drag(view, {100, 100}, {200, 200});
    const std::weak_ptr<TQCanvasView> watched = own->canvasView();
    own->setCanvasChanged([&](bool) {
      // `own` is emptied before anything is torn down, so a report that arrives later finds it
      // null and does nothing. The temporary keeps the canvas alive until its view has left the
      // picture, and lets go of it in the middle of the drag.
      if (own) std::exchange(own, nullptr)->canvasView()->removeFromSuperview();
    });
    drag(view, {150, 150}, {250, 250});
    EXPECT_TRUE(watched.expired());
  }
}

}  // namespace
}  // namespace talov7::test
