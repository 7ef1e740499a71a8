/*
 * Tests the view tree itself: conversion of points, hit testing, order of children, layout,
 * redrawing and animation, and finally observable values. The drawing tests share a fixture that
 * renders into its own pixel buffer and counts how often the screen asks for a redraw. Calls such
 * as a capture or a draw bring pending layout and painting up to date, so checks on pixels come
 * after them. The last test covers subscriptions that end during a notification.
 */
#include <numbers>

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/view/observable.hpp"

namespace talov7::ui {
namespace {

using namespace test;
using testing::ElementsAre;

TEST(View, ConvertsAndHitsThroughTurnsAndScrolling) {
  const auto window = showWindow();
  const auto scrolled = addView(*window, {10, 20, 200, 200});
  // Bounds that start at 50 scroll the contents up, so a point x,y in here is x + 10, y - 30 in
  // the window.
  scrolled->setBounds({0, 50, 200, 200});
  const auto turned = addView(*scrolled, {60, 100, 80, 40});
  turned->setTransform(Transform::rotation(std::numbers::pi / 2));
  const auto corner = addView(*turned, {0, 0, 10, 10});
  corner->setBackgroundColor(colors::red);

  // A clockwise quarter turn takes the top-left corner to the top right.
  EXPECT_EQ(turned->frame(), (Rect{80, 80, 40, 80}));
  // The turned view keeps its centre at 100,120 and now spans 80 to 120 by 80 to 160. Its first
  // corner is at the top right, 120,80, which is 130,50 in the window.
  EXPECT_EQ(turned->convertTo(corner->frame(), scrolled.get()), (Rect{110, 80, 10, 10}));
  EXPECT_EQ(corner->convertTo(Point{0, 0}, nullptr), (Point{130, 50}));
  // An empty view at the window's origin stands in for window coordinates. The point is 5 left of
  // and 2 below the turned corner, and the axes swap to give 2,5.
  EXPECT_EQ(corner->convertFrom({125, 52}, addView(*window, {}).get()), (Point{2, 5}));
  EXPECT_THAT(pixelAt(*window, {125, 55}), IsColor(colors::red));
  EXPECT_EQ(screen::viewAt({125, 55}), corner.get());
  // In the scrolled view this is 65,120, inside the frame before the turn but outside the turned
  // shape, so the hit goes to the parent.
  EXPECT_EQ(screen::viewAt({75, 90}), scrolled.get());

  // Each step takes the hit view out of the running in a different way, and the hit moves one
  // level up.
  corner->setAlpha(0);
  EXPECT_EQ(screen::viewAt({125, 55}), turned.get());
  turned->setUserInteractionEnabled(false);
  EXPECT_EQ(screen::viewAt({125, 55}), scrolled.get());
  scrolled->setHidden(true);
  EXPECT_EQ(screen::viewAt({125, 55}), window.get());

  // The origin is that of the turned outline, which keeps its size of 40 by 80.
  turned->setOrigin({0, 0});
  EXPECT_EQ(turned->frame(), (Rect{0, 0, 40, 80}));
}

TEST(View, KeepsItsChildrenInOrderAndTheTreeATree) {
  auto root = std::make_shared<View>();
  const auto a = addView(*root, {});
  // A plain layer among the children must not show up in the list of subviews or upset their
  // order.
  root->addSublayer(std::make_shared<ShapeLayer>());
  const auto b = addView(*root, {});
  const auto c = addView(*root, {});
  root->insertSubviewAbove(a, *b);
  EXPECT_THAT(root->subviews(), ElementsAre(b, a, c));
  root->insertSubviewAtBack(c);
  root->addSubview(b);
  EXPECT_THAT(root->subviews(), ElementsAre(c, a, b));

  // The back layer is the view c, so adding it as a layer moves it between parents like any
  // subview. Root is now an ancestor of c, and the attempt to put it under c must be refused, as
  // it would close a loop.
  b->addSublayer(root->sublayers().front());
  c->addSubview(root);
  EXPECT_EQ(c->superview(), b.get());
  EXPECT_EQ(root->superview(), nullptr);
  // The child outlives its parent here, so its link upwards must be cleared.
  root.reset();
  EXPECT_EQ(a->superview(), nullptr);
}

TEST(View, LaysOutOnceForEachNewSizeOfTheScreen) {
  const auto window = showWindow({300, 200});
  const auto panel = addView(*window, {});
  // The insets run top, left, bottom, right: a width of 300 less 20 and 40 gives 240, and a height
  // of 200 less 10 and 30 gives 160. The second capture changes no size and so causes no layout.
  panel->pinToSuperview({10, 20, 30, 40});
  std::vector<Size> sizes;
  panel->setLayoutHandler([&](View& view) { sizes.push_back(view.bounds().size()); });
  screen::capture();
  screen::capture();
  device::setScreen({{500, 400}});
  screen::capture();
  EXPECT_THAT(sizes, ElementsAre(Size{240, 160}, Size{440, 360}));
}

class Screen : public testing::Test {
 protected:
  Screen() {
    Clock::drive();
    view->setBackgroundColor(colors::red);
    draw();
    // Installed after the first draw, so the count starts from a screen at rest. The destructor
    // removes the handler because it captures this object.
    screen::setRedrawHandler([this] { ++wakes; });
  }
  ~Screen() override { screen::setRedrawHandler({}); }

  void draw() { ASSERT_TRUE(screen::draw(pixels, 200, 40, kStride)); }

  // Rows are 208 pixels apart but 200 are drawn, so eight at the end of each row must keep their
  // initial 7.
  static constexpr int kStride = 208;
  std::shared_ptr<Window> window = showWindow({100, 20}, 2);
  std::shared_ptr<View> view = addView(*window, {0, 0, 10, 10});
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kStride * 40, 7);
  int wakes = 0;
};

TEST_F(Screen, FillsTheHostsPixelsAndNoOthers) {
  // At two pixels per point the view of 10 points ends at pixel 19, and row 20 already shows the
  // window.
  EXPECT_EQ(pixels[19 * kStride + 19], 0xFFFF0000);
  EXPECT_EQ(pixels[20 * kStride + 19], 0xFFFFFFFF);
  EXPECT_EQ(pixels[200], 7U);
  // Forty-one rows would run past the end of the buffer, so the draw must refuse.
  EXPECT_FALSE(screen::draw(pixels, 200, 41, kStride));
  window.reset();
  draw();
  EXPECT_EQ(pixels[0], 0xFF000000);
}

TEST_F(Screen, AsksForARedrawOnceAndOnlyForWhatShows) {
  // Neither an unchanged frame nor a view outside the window alters what is on the screen.
  view->setFrame(view->frame());
  std::make_shared<View>()->setBackgroundColor(colors::blue);
  EXPECT_FALSE(screen::needsRedraw());

  // The entries run in order and build on each other: the light override has a visible effect
  // because the dark style came just before it, and hiding the window comes last.
  const Task changes[] = {
      [&] {
        view->setCenter({50, 5});
      },
      [&] { addView<Label>(*view, {})->setText("new"); },
      [&] { view->removeFromSuperview(); },
      [&] { device::setInterfaceStyle(InterfaceStyle::dark); },
      [&] { inParallel(1, [](int) { app::setInterfaceStyleOverride(InterfaceStyle::light); }); },
      [&] { window->setHidden(true); },
  };
  for (const Task& change : changes) {
    wakes = 0;
    change();
    settle();
    EXPECT_TRUE(screen::needsRedraw());
    draw();
    EXPECT_FALSE(screen::needsRedraw());
    EXPECT_EQ(wakes, 1);
  }
  device::setScreen({{100, 20}, 1});
  EXPECT_TRUE(screen::needsRedraw());
}

TEST_F(Screen, AnimatesOnThePlatformClockAndThenRests) {
  bool done = false;
  animate(
      1s,
      [&] {
        view->setFrame({80, 0, 10, 10});
      },
      [&] { done = true; });
  // Hit testing uses the final frame at once, while the pixels still show the start.
  EXPECT_EQ(screen::viewAt({85, 5}), view.get());
  EXPECT_THAT(pixelAt(*window, {5, 5}), IsColor(colors::red));

  std::vector<std::ptrdiff_t> positions;
  for (int millisecond = 0; millisecond < 2000; ++millisecond) {
    if (screen::needsRedraw()) {
      draw();
      // The view touches the top row, so the index of the first red pixel is its left edge in
      // pixels, from 0 to 80 times 2, or 160. The loop covers twice the animation's length, and
      // about 60 draws in total mean that the screen rests afterwards.
      positions.push_back(std::find(pixels.begin(), pixels.end(), 0xFFFF0000) - pixels.begin());
    }
    MainLoop::runFor(1ms);
  }
  EXPECT_TRUE(done);
  EXPECT_NEAR(positions.size(), 60, 2);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_THAT(positions[10], testing::AllOf(testing::Gt(10), testing::Lt(150)));
  EXPECT_EQ(positions.back(), 160);
}

struct Model : Observable {
  void setIndex(int value) { assign("index", index, value); }
  int index = 1;
};

TEST(Observable, ReportsOldAndNewValuesUntilTheSubscriptionGoes) {
  auto model = std::make_unique<Model>();
  std::vector<std::pair<int, int>> seen;
  notifications::Subscription second;
  // An observer of another name must not hear about the index.
  const auto other = model->observe("name", [](const auto&) { ADD_FAILURE(); });
  const auto first = model->observe("index", [&](const Observable::Change& change) {
    seen.emplace_back(std::any_cast<int>(change.oldValue), std::any_cast<int>(change.newValue));
    // On the third report the first observer drops the second, which therefore counts two calls,
    // and destroys the model while its setter is still running. The value 5 must stay last in the
    // loop, since the model is gone after it. Setting 2 twice is still reported.
    if (seen.size() < 3) return;
    second = nullptr;
    model.reset();
  });
  int secondCalls = 0;
  second = model->observe("index", [&](const auto&) { ++secondCalls; });

  for (const int value : {2, 2, 5}) model->setIndex(value);
  EXPECT_THAT(seen, ElementsAre(std::pair{1, 2}, std::pair{2, 2}, std::pair{2, 5}));
  EXPECT_EQ(secondCalls, 2);
}

}  // namespace
}  // namespace talov7::ui
