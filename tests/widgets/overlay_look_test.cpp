// What the overlay's items look like.

#include <numbers>

#include "talov7/support/device.hpp"
#include "talov7/support/drawing.hpp"
#include "widgets/overlay.hpp"

namespace talov7::test {
namespace {

using namespace ui::colors;
using testing::ElementsAre;
using testing::IsEmpty;

TEST_F(Overlay, OutlinesAreStrokedWhereTheItemsLie) {
  config->borderColor = green;
  config->borderWidth = 4;
  // The line holds the points where x + y is 240, so {180, 59} falls within its stroke and {120,
  // 60} well away from it.
  draw(Kind::line, {200, 40}, {100, 140});
  // Drawn from the lower right corner to the upper left one; the edges must still lie at x 260 and
  // 360 and at y 40 and 140.
  draw(Kind::rect, {360, 140}, {260, 40});
  // A circle takes its size from the box's width, and so reaches below this one.
  draw(Kind::circle, {100, 200}, {200, 240});
  for (const Point on :
       {Point{180, 59}, {260, 90}, {310, 40}, {360, 90}, {310, 140}, {150, 200}, {150, 299}}) {
    EXPECT_THAT(pixelAt(view, on), IsColor(green)) << testing::PrintToString(on);
  }
  // {263, 90} is 3 points in from the rectangle's left edge. A stroke of 4 astride the edge
  // reaches only 2 points in, while one laid wholly inside would cover this point.
  for (const Point off : {Point{120, 60}, {280, 60}, {263, 90}, {101, 201}, {150, 260}}) {
    EXPECT_THAT(pixelAt(view, off), IsColor(black)) << testing::PrintToString(off);
  }
  EXPECT_EQ(findLabel(view, "R1")->center(), (Point{50, 50}));
  EXPECT_EQ(findLabel(view, "R1")->textColor(), red);
}

TEST_F(Overlay, ADotIsARingWithTicksATargetOrAnIcon) {
  const auto dot = makeDot({50, 60});
  dot->setRadius(20);
  dot->setCenterPointColor(blue);
  // From the centre downwards: the disc, the ring's inside, the ring, the gap, a tick and beyond it.
  const auto look = [&] {
    // The dot is handed over again for each look, so every list of pixels follows the settings
    // made just before it.
    canvas->setTargetTempItemDot(dot);
    std::vector<Image::Pixel> pixels;
    for (const double y : {60, 67, 69, 71, 75, 76}) pixels.push_back(pixelAt(view, {50, y}));
    return pixels;
  };
  const auto is = [](auto... colors) { return ElementsAre(IsColor(colors, 12)...); };
  EXPECT_THAT(look(), is(blue, blue, red, black, red, black));
  dot->setIsTarget(true);
  dot->setArrowLength(6);
  EXPECT_THAT(look(), is(blue, black, red, black, red, red));

  // Setting a point, even the same one, must not leave a second set of parts in the dot's view.
  const std::size_t parts = dot->itemView()->subviews().size();
  dot->setPoint({50, 60});
  EXPECT_EQ(dot->itemView()->subviews().size(), parts);

  dot->setHideArrow(true);
  EXPECT_THAT(look(), is(blue, black, red, black, black, black));
  dot->setIconImage(kw_createImageWithColor(green, {8, 16}));
  EXPECT_THAT(look(), is(green, green, black, black, black, black));
  // The icon is centred on the dot: 50 - 8 / 2 = 46 and 60 - 16 / 2 = 52. It ends at y 68, which
  // is why the sample at 69 is black.
  EXPECT_EQ(dot->itemView()->frame(), (Rect{46, 52, 8, 16}));
}

TEST_F(Overlay, ExtremesShowAsRimmedDiscsUntilTheNextRedraw) {
  const auto rect = draw(Kind::rect, {100, 100}, {300, 300});
  rect->setMaxTempDot(makeDot({140, 140}, red));
  rect->setMinTempDot(makeDot({260, 260}, blue));
  EXPECT_THAT(pixelAt(view, {140, 140}), IsColor(red));
  EXPECT_THAT(pixelAt(view, {143, 140}), IsColor(white, 20));
  rect->minTempDot()->setPoint({240, 260});
  EXPECT_THAT(pixelAt(view, {240, 260}), IsColor(blue));
  EXPECT_THAT(pixelAt(view, {260, 260}), IsColor(black));

  // Moving the item takes both extremes' discs off the picture, leaving the item's own view alone
  // there.
  drag(view, {200, 200}, {220, 200});
  EXPECT_THAT(view.subviews(), ElementsAre(rect->itemView()));

  const auto own = std::make_shared<ui::View>(Rect{0, 0, 30, 20});
  rect->setMinTempDotView(own);
  EXPECT_THAT(view.subviews(), ElementsAre(rect->itemView(), own));
  // A host's view keeps its size and is centred on the coldest point {240, 260}: 240 - 15 = 225
  // and 260 - 10 = 250.
  EXPECT_EQ(own->frame(), (Rect{225, 250, 30, 20}));
  rect->setMinTempDotView(nullptr);
  EXPECT_THAT(pixelAt(view, {240, 260}), IsColor(blue));
  EXPECT_EQ(own->bounds().size(), (Size{30, 20}));

  tap(view, {200, 200});
  EXPECT_THAT(view.subviews(), IsEmpty());
}

TEST_F(Overlay, NamesAndDotsTurnWithTheDeviceButShapesDoNot) {
  KWDevice::enableRotation();
  picture->setFrame({16, 40, 400, 500});
  device::setOrientation(DeviceOrientation::landscapeLeft);
  EXPECT_EQ(view.frame(), (Rect{0, 0, 400, 500}));

  const auto line = draw(Kind::line, {100, 100}, {200, 100})->itemView();
  EXPECT_EQ(line->transform().angle, 0);
  EXPECT_EQ(line->label()->transform().angle, std::numbers::pi / 2);
  // The label is made while the device is already turned, so it starts at its angle; the marker
  // below is turned while it shows, and so moves there.
  EXPECT_FALSE(line->label()->isAnimating());

  const auto marker = makeDot({50, 50});
  canvas->setCenterTempItemDot(marker);
  marker->setOrientation(DeviceOrientation::landscapeRight);
  EXPECT_EQ(marker->itemView()->transform().angle, -std::numbers::pi / 2);
  EXPECT_TRUE(marker->itemView()->isAnimating());
}

TEST_F(Overlay, ADotsLabelSitsAtItsOffsetOrKeepsInsideInEveryOrientation) {
  const auto dot = makeDot({200, 200});
  dot->setTextOffset({3, 4});
  canvas->setMaxTempItemDot(dot);
  dot->setCustomName("123.4°C");
  const auto label = findLabel(view, "123.4°C");
  // The offset counts from the label's lower left corner: its bottom is at the offset's 4, its
  // left edge 10 points beyond the offset's 3.
  EXPECT_EQ((Point{label->frame().x, label->frame().maxY()}), (Point{13, 4}));

  dot->setAutoResizeLabel(true);
  for (int orientation = 1; orientation <= 4; ++orientation) {
    dot->setOrientation(static_cast<DeviceOrientation>(orientation));
    for (const Point corner : {Point{2, 2}, {382, 2}, {2, 510}, {382, 510}}) {
      SCOPED_TRACE(testing::PrintToString(std::pair(orientation, corner)));
      dot->setPoint(corner);
      // The label may be turned along with the dot, so its bounds are compared in the overlay's
      // coordinates and not in those of its parent.
      const Rect shown = label->convertTo(label->bounds(), &view);
      // The smallest of the four distances to the edges of the 384 by 512 picture; the tolerance
      // allows for rounding in the turned coordinates.
      EXPECT_GT(std::min({shown.x, shown.y, 384 - shown.maxX(), 512 - shown.maxY()}), -1e-9);
      EXPECT_FALSE(shown.contains(corner));
    }
  }
}

TEST_F(Overlay, AViewFollowsOnlyItsCurrentItemAndDrawsNoLineWithoutEnds) {
  const auto shaper = addView<TQCanvasShaperView>(view, {});
  int reports = 0;
  shaper->setItemsChanged([&] { ++reports; });
  shaper->drawShape(std::make_shared<TQCanvasItemBase>());
  EXPECT_TRUE(shaper->shapeLayer()->outline().empty());

  const auto dot = makeDot({50, 50});
  const auto line = std::make_shared<TQCanvasItemLine>();
  const auto replaced = makeDot({});
  line->setMinTempDot(replaced);
  line->setMinTempDot(nullptr);
  shaper->drawShape(dot);
  shaper->drawShape(line);
  line->setEndPoint({30, 40});
  dot->setPoint({80, 80});
  replaced->setPoint({80, 80});
  EXPECT_EQ(shaper->frame(), (Rect{0, 0, 30, 40}));
  // Only the line's new end counts. The dot drawn earlier and the extreme that the line has let go
  // of also move, yet neither may report or change the frame.
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace talov7::test
