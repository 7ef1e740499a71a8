// Moving, resizing and deleting the overlay's items.

#include "widgets/overlay.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}

TEST_F(Overlay, WhereARectangleIsGrabbedDecidesWhatMoves) {
  // The box is (100, 100, 100 x 60), and `grab` is measured from its corner. A drag has four steps,
  // and at the left and top edges the box loses the whole step that takes it there.
  const struct {
    const char* part;
    // The zones reach 20 points in from the edges. A grab at x = 20 still takes the left edge, x =
    // 80 with y = 40 moves the whole box, and x = 81 takes the right edge.
    Point grab;
    Point by;
    // An edge may cross its opposite: the left one goes from 100 to 260, past the right one at
    // 200, which leaves 200 to 260. Moved whole to the left in steps of 33, the box reaches 67, 34
    // and 1; the fourth step keeps it at 1 and takes 33 off the width of 100.
    Rect after;
  } cases[] = {
      {"top left", {10, 10}, {8, 12}, {108, 112, 92, 48}},
      {"top right, from outside", {115, -15}, {8, 12}, {100, 112, 108, 48}},
      {"bottom left", {0, 60}, {8, 12}, {108, 100, 92, 72}},
      {"bottom right", {95, 55}, {8, 12}, {100, 100, 108, 72}},
      {"left, at the zone's limit", {20, 30}, {8, 12}, {108, 100, 92, 60}},
      {"right", {81, 30}, {8, 12}, {100, 100, 108, 60}},
      {"top", {50, 20}, {8, 12}, {100, 112, 100, 48}},
      {"bottom", {50, 45}, {8, 12}, {100, 100, 100, 72}},
      {"whole, at the zones' limits", {80, 40}, {8, 12}, {108, 112, 100, 60}},
      {"left, past the right", {0, 30}, {160, 0}, {200, 100, 60, 60}},
      {"a corner, off the overlay", {0, 0}, {-112, -120}, {1, 1, 199, 159}},
      {"whole, into the left edge", {50, 30}, {-132, 0}, {1, 100, 67, 60}},
      {"whole, into the top edge", {50, 30}, {0, -132}, {100, 1, 100, 27}},
      {"whole, into the right edge", {50, 30}, {200, 0}, {300, 100, 83, 60}},
      {"whole, into the bottom edge", {50, 30}, {0, 380}, {100, 480, 100, 31}},
  };
  for (const auto& [part, grab, by, after] : cases) {
    SCOPED_TRACE(part);
    canvas->clearAllViews();
    const auto rect = draw(Kind::rect, {200, 160}, {100, 100});
    drag(*rect->itemView(), grab, grab + by);
    ASSERT_THAT(canvas->items(), ElementsAre(rect));
    EXPECT_EQ(rect->itemView()->frame(), after);
    EXPECT_EQ(rect->rectImageEndPoint(), (Point{after.maxX() / 2, after.maxY() / 2}));
  }
}

TEST_F(Overlay, ACirclesBoxIsSquareFromItsFirstEditOn) {
  const auto circle = draw(Kind::circle, {100, 100}, {220, 180});
  // The drawn box is 120 x 80. The move shifts its corner to (120, 120) and cuts both sides to the
  // shorter 80.
  drag(view, {160, 140}, {180, 160});
  EXPECT_EQ(endsOf(*circle), Ends({120, 120}, {200, 200}));
  drag(view, {200, 200}, {300, 240});
  EXPECT_EQ(endsOf(*circle), Ends({120, 120}, {240, 240}));
  // The finger ends 180 points to the right of the fixed corner and 40 above it. The shorter
  // distance gives the side, and the box flips upwards to (160, 80).
  drag(view, {240, 240}, {300, 80});
  EXPECT_EQ(endsOf(*circle), Ends({120, 120}, {160, 80}));
}

TEST_F(Overlay, ALineMovesWholeOrByTheEndUnderTheFinger) {
  const auto line = draw(Kind::line, {100, 100}, {300, 100});
  takeChanges();
  drag(view, {200, 110}, {220, 150}, 2);
  EXPECT_THAT(changes, ElementsAre(true, true, true, false));
  EXPECT_EQ(endsOf(*line), Ends({120, 140}, {320, 140}));
  // The end moves by the finger's own (20, 60) and does not jump to the finger, which went down 10
  // and 5 points off it.
  drag(view, {310, 145}, {330, 205});
  EXPECT_EQ(endsOf(*line), Ends({120, 140}, {340, 200}));
  // The end that was dragged last is the line's end point.
  drag(view, {120, 140}, {-12, 140});
  EXPECT_EQ(endsOf(*line), Ends({340, 200}, {1, 140}));
  drag(view, {170, 170}, {170, 190});
  EXPECT_EQ(endsOf(*line), Ends({340, 220}, {1, 160}));
}

TEST_F(Overlay, ALineTakesTouchesNearItAndOtherItemsAroundTheirBox) {
  const auto hits = [&](const auto& item, Point point) {
    return ui::screen::viewAt(view.convertTo(point, nullptr)) == item->itemView().get();
  };
  // The direction is (3, 4), so a step of (4, -3) leads 5 points away from the line.
  const auto line = draw(Kind::line, {100, 100}, {160, 180});
  // Three steps of (4, -3) from the middle (130, 140) give (142, 131), 15 points off the line, and
  // (9, 12) past an end is 15 points as well. One more point on one axis makes it 15.6 or 15.8,
  // which misses.
  for (const Point near : {Point{142, 131}, {169, 192}, {91, 88}}) EXPECT_TRUE(hits(line, near));
  for (const Point far : {Point{143, 131}, {170, 192}, {91, 87}}) EXPECT_FALSE(hits(line, far));

  const auto dot = placeDot({300, 300});
  // The area is a box, not a circle: 24 points on both axes are 34 from the centre and still hit,
  // while 26 on one axis miss.
  EXPECT_TRUE(hits(dot, {276, 324}));
  EXPECT_FALSE(hits(dot, {274, 300}));
}

TEST_F(Overlay, ADotFollowsTheFingerHoweverItIsTurnedAndStaysInside) {
  const auto dot = placeDot({100, 100});
  dot->setOrientation(DeviceOrientation::landscapeLeft);
  drag(view, {110, 100}, {150, 120});
  EXPECT_EQ(dot->point(), (Point{140, 120}));

  // Each step corrects one side.
  press(view, {140, 120});
  moveTo(view, {-10, -10});
  // Here x is brought back to 6, while y stays outside until the release.
  EXPECT_EQ(dot->point(), (Point{6, -10}));
  release(view, {-10, -10});
  EXPECT_EQ(dot->point(), (Point{6, 6}));
  drag(view, {6, 6}, {398, 526});
  EXPECT_EQ(dot->point(), (Point{378, 506}));
}

TEST_F(Overlay, ATapDeletesAnItemOfAnyKindAndRenamesTheRest) {
  for (const auto& [kind, letter] :
       {std::pair{Kind::dot, "P"}, {Kind::line, "L"}, {Kind::rect, "R"}, {Kind::circle, "C"}}) {
    const auto first = draw<TQCanvasItemBase>(kind, {50, 50}, {100, 100});
    const auto second = draw<TQCanvasItemBase>(kind, {250, 250}, {300, 300});
    tap(view, {100, 100});
    EXPECT_EQ(first->index(), -1);
    EXPECT_FALSE(first->itemView());
    EXPECT_THAT(canvas->items(), ElementsAre(second));
    EXPECT_THAT(names(), ElementsAre(std::string(letter) + "1"));
    canvas->clearAllViews();
  }
}

TEST_F(Overlay, ShrinkingToTwoPointsDeletesLinesAndRectanglesButNoCircles) {
  // An edited item is measured in overlay points, not in image pixels like a new one. One side of
  // 2 is enough to delete a rectangle, a line must be that short on both axes, and the circle
  // survives even at size 0.
  const struct {
    Kind kind;
    Point to;
    bool kept;
  } cases[] = {{Kind::rect, {102, 200}, false},
               {Kind::rect, {103, 103}, true},
               {Kind::line, {102, 102}, false},
               {Kind::line, {100, 103}, true},
               {Kind::circle, {100, 100}, true}};
  for (const auto& [kind, to, kept] : cases) {
    SCOPED_TRACE(testing::PrintToString(to));
    canvas->clearAllViews();
    const auto item = draw(kind, {100, 100}, {200, 200});
    drag(view, {200, 200}, to);
    EXPECT_EQ(item->index(), kept ? 0 : -1);
    EXPECT_EQ(view.subviews().size(), kept ? 1U : 0U);
    EXPECT_FALSE(changes.back() || view.isDrawing());
  }
}

TEST_F(Overlay, ItemsOfAnotherKindAreInertEvenAfterARedrawAndShieldNothing) {
  const auto dot = placeDot({150, 150});
  // The rectangle is drawn later and covers the dot, so the touches below reach the dot only if
  // the rectangle lets them through. Turning it redraws it, which must not make it touchable
  // again.
  const auto rect = draw(Kind::rect, {100, 100}, {200, 200});
  canvas->switchShapeType(Kind::dot);
  rect->setOrientation(DeviceOrientation::landscapeLeft);
  drag(view, {150, 150}, {170, 150});
  EXPECT_EQ(dot->point(), (Point{170, 150}));
  EXPECT_EQ(placeDot({110, 110})->index(), 1);
  EXPECT_EQ(endsOf(*rect), Ends({100, 100}, {200, 200}));
}

TEST_F(Overlay, DisableGestureHoldsAcrossRedrawsAndChangesOfKind) {
  const auto rect = draw(Kind::rect, {100, 100}, {200, 200});
  rect->setDisableGesture(true);
  tap(view, {150, 150});
  // Neither a change of kind nor the redraw below may undo the host's choice, or the next tap
  // would delete the rectangle.
  canvas->switchShapeType(Kind::line)->switchShapeType(Kind::rect);
  tap(view, {150, 150});
  rect->setEndPoint({220, 220});
  tap(view, {150, 150});
  EXPECT_THAT(canvas->items(), ElementsAre(rect));

  rect->setDisableGesture(false);
  tap(view, {150, 150});
  EXPECT_THAT(canvas->items(), IsEmpty());
}

TEST_F(Overlay, ADragEndsWhenTheHostRemovesItsItem) {
  const auto rect = draw(Kind::rect, {100, 100}, {200, 200});
  press(view, {150, 150});
  moveTo(view, {160, 160});
  canvas->clearAllViews();
  takeChanges();
  // The release is 90 points further on, but the item is no longer being edited and keeps the
  // 10-point move made before its removal.
  release(view, {250, 250});
  EXPECT_EQ(endsOf(*rect), Ends({110, 110}, {210, 210}));
  EXPECT_THAT(changes, ElementsAre(false));
  EXPECT_FALSE(view.isDrawing());
}

TEST_F(Overlay, AMarkerOnALinesEndDoesNotKeepItFromBeingGrabbed) {
  const auto line = draw(Kind::line, {100, 100}, {200, 100});
  line->setMaxTempDot(makeDot({200, 100}));
  // The press lands on the marker's centre, so the marker must leave it to the line.
  drag(view, {200, 100}, {240, 140});
  EXPECT_EQ(endsOf(*line), Ends({100, 100}, {240, 140}));
}

}  // namespace
}  // namespace talov7::test
