/*
 * Drives a slider that picks a low and a high temperature with synthetic touches, and checks the
 * frames, texts, pixels and reports that result. The tests start from the scene that SetUp builds,
 * a full range of 20 to 40 degrees with 25 to 35 picked. The slider's callback appends its
 * visibility and both picked values to a shared log. A drag helper hands over that log and empties
 * it, so successive drags are judged separately, although each goes on from where the previous one
 * left the slider.
 */
#include <tuple>
#include <vector>

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/support/drawing.hpp"
#include "talov7/support/palette.hpp"
#include "talov7/widgets/isotherm/isother.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Status = std::tuple<bool, float, float>;

/// 20 to 40 degrees on a bar of 240 points: 12 points to the degree.
class Isotherm : public testing::Test {
 protected:
  void SetUp() override {
    Clock::drive();
    facade.createIsotherView();
    slider = facade.isotherView();
    slider->setFrame({50, 40, 140, 300});
    slider->setTempUnit("°C");
    slider->setMaxTemp(40);
    slider->setMinTemp(20);
    slider->setControlMaxTemp(35);
    slider->setControlMinTemp(25);
    window->addSubview(slider);
    window->layoutIfNeeded();
    // Connected last, so that nothing the setters and the layout above cause ends up in the log.
    slider->setStatusChanged(
        [this](bool visible, float low, float high) { heard.emplace_back(visible, low, high); });
  }

  /// Returns what the slider reported.
  std::vector<Status> dragBy(const ui::View& handle, double dy, int steps = 1) {
    const Point from = handle.bounds().center();
    drag(handle, from, {from.x, from.y + dy}, steps);
    return std::exchange(heard, {});
  }

  // The part of the bar between the picked ends, in the bar's coordinates. 35 lies 5 degrees below
  // 40, so it starts at 5 * 12 = 60, and 10 degrees make it 120 high.
  Rect pickedWindow() const { return slider->moveSliderView()->frame(); }

  const std::shared_ptr<ui::Window> window = showWindow();
  TQIsother facade;
  std::shared_ptr<TQIsotherView> slider;
  std::vector<Status> heard;
};

TEST_F(Isotherm, LaysOutBarWindowHandlesAndLabels) {
  EXPECT_EQ(slider->sliderView()->frame(), (Rect{94, 30, 15, 240}));
  EXPECT_EQ(pickedWindow(), (Rect{0, 60, 15, 120}));
  EXPECT_EQ(slider->lockAllButton()->frame(), (Rect{0, 120, 40, 46}));

  // A handle's centre lies 10 points beyond its end of the window. The bar starts at 30, so the
  // ends are at 30 + 60 = 90 and 30 + 180 = 210, which gives 80 and 220.
  const Rect upper = slider->selectMaxTempView()->frame();
  const Rect lower = slider->selectMinTempView()->frame();
  EXPECT_EQ((Point{upper.maxX(), upper.center().y}), (Point{91, 80}));
  EXPECT_EQ((Point{lower.maxX(), lower.center().y}), (Point{91, 220}));
  EXPECT_EQ(slider->selectMaxTempLabel()->text(), "35.0°C");
  EXPECT_EQ(slider->selectMinTempLabel()->text(), "25.0°C");

  const double left = 94 - (ui::measureText("40.0°C", ui::Font::system(14)).width + 5) / 2;
  EXPECT_EQ(findLabel(*slider, "40.0°C")->frame(), (Rect{left, 0, 60, 24}));
  EXPECT_EQ(findLabel(*slider, "20.0°C")->frame(), (Rect{left, 276, 60, 24}));
}

TEST_F(Isotherm, TheWindowShowsItsSliceOfThePaletteOnAGreyBar) {
  const ui::View& bar = *slider->sliderView();
  // The pixel row y lies (y + 0.5) / 240 of the way from entry 254 to entry -1.
  const auto entryAt = [](double y) { return static_cast<int>(254.5 - 255 * (y + 0.5) / 240); };
  const auto isEntry = [&](TQPseudoMode mode, double y) {
    const std::int32_t* rgb = &paletteOfMode(mode)[3 * entryAt(y)];
    return IsColor(ui::Color::rgb(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0), 5);
  };
  slider->updateMode(TQPseudoMode::iron);
  // Rows 70 and 170 lie inside the window's 60 to 180, rows 30 and 200 outside it. Row 70 gives
  // 254.5 - 74.9 = 179.6, so entry 179.
  for (const double y : {70, 170}) EXPECT_THAT(pixelAt(bar, {7, y}), isEntry(TQPseudoMode::iron, y));
  for (const double y : {30, 200}) EXPECT_THAT(pixelAt(bar, {7, y}), isEntry(TQPseudoMode::whiteHot, y));
  EXPECT_THAT(pixelAt(bar, {1, 170}), IsColor(ui::colors::white));
  EXPECT_THAT(pixelAt(*slider->selectMaxTempView(), {1, 1}), IsColor(ui::colors::red));

  slider->updateMode(TQPseudoMode{11});
  EXPECT_THAT(pixelAt(bar, {7, 170}), isEntry(TQPseudoMode::whiteHot, 170));
}

TEST_F(Isotherm, DraggingEitherHandleMovesItsEndAndGlides) {
  EXPECT_THAT(dragBy(*slider->selectMaxTempView(), -24, 2),
              ElementsAre(Status{true, 25, 36}, Status{true, 25, 37}));
  EXPECT_THAT(dragBy(*slider->selectMinTempView(), 36), ElementsAre(Status{true, 22, 37}));
  EXPECT_EQ(pickedWindow(), (Rect{0, 36, 15, 180}));
  EXPECT_EQ(slider->selectMinTempLabel()->text(), "22.0°C");
  EXPECT_TRUE(slider->moveSliderView()->isAnimating());
  Clock::sleep(300ms);
  EXPECT_FALSE(slider->moveSliderView()->isAnimating());
}

TEST_F(Isotherm, RawTouchesDragLikeThePan) {
  // With the pan recognizer off, the reports can come only from the handle's own touch handling.
  slider->selectMaxTempView()->gestureRecognizers().front()->setEnabled(false);
  EXPECT_THAT(dragBy(*slider->selectMaxTempView(), 24, 2),
              ElementsAre(Status{true, 25, 34}, Status{true, 25, 33}));
}

TEST_F(Isotherm, AHandlePushesTheOtherAheadOfIt) {
  // 144 points down are 12 degrees, so the upper end falls from 35 to 23, below the lower one at
  // 25. The listener hears the crossed pair first and the corrected pair second, so it must cope
  // with low above high.
  EXPECT_THAT(dragBy(*slider->selectMaxTempView(), 144),
              ElementsAre(Status{true, 25, 23}, Status{true, 23, 23}));
  EXPECT_THAT(dragBy(*slider->selectMinTempView(), -84),
              ElementsAre(Status{true, 30, 23}, Status{true, 30, 30}));
}

TEST_F(Isotherm, ADragPastTheEndIsReportedAndThenBroughtBack) {
  EXPECT_THAT(dragBy(*slider->selectMaxTempView(), -84),
              ElementsAre(Status{true, 25, 42}, Status{true, 25, 40}));
  // 240 points up would take the lower end from 25 to 45, but it settles at the upper end's 40.
  EXPECT_EQ(dragBy(*slider->selectMinTempView(), -240).back(), (Status{true, 40, 40}));
  EXPECT_EQ(dragBy(*slider->selectMinTempView(), 400).back(), (Status{true, 20, 40}));
}

TEST_F(Isotherm, AnEmptyRangeOrBarGivesFiniteNumbers) {
  slider->setMaxTemp(30);
  slider->setMinTemp(30);
  slider->updateTempLayouts();
  EXPECT_EQ(heard.back(), (Status{true, 30, 30}));
  EXPECT_EQ(pickedWindow(), (Rect{0, 0, 15, 0}));

  // The bar left 30 points of the view free above and below it, so a height of 50 has no room for
  // a bar.
  slider->setFrame({50, 40, 140, 50});
  slider->layoutIfNeeded();
  heard.clear();
  EXPECT_THAT(dragBy(*slider->selectMinTempView(), 20), IsEmpty());
}

TEST_F(Isotherm, TheFullRangeSeedsOnlyAnUnsetEndAndSilently) {
  // Zero stands for an end that is not picked yet. The new maximum of 50 fills it, while the lower
  // end keeps its 25.
  slider->setControlMaxTemp(0);
  heard.clear();
  slider->setMaxTemp(50);
  slider->setMinTemp(10);
  EXPECT_EQ(slider->controlMaxTemp(), 50);
  EXPECT_EQ(slider->controlMinTemp(), 25);
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(Isotherm, TheLockButtonFixesTheFullRangeAndSilencesTheLabels) {
  int labelTaps = 0;
  slider->setTapChangeTemp([&] { ++labelTaps; });
  slider->setLockImage(kw_createImageWithColor(ui::colors::blue, {20, 20}));
  slider->setUnlockImage(kw_createImageWithColor(ui::colors::green, {20, 20}));
  ui::Button& lock = *slider->lockAllButton();

  tap(lock);
  EXPECT_THAT(heard, ElementsAre(Status{true, 25, 40}, Status{true, 20, 40}, Status{true, 20, 40}));
  EXPECT_EQ(pickedWindow(), (Rect{0, 0, 15, 240}));
  EXPECT_THAT(shownViews<TQTouchView>(*slider), IsEmpty());
  EXPECT_THAT(pixelAt(lock, {20, 23}), IsColor(ui::colors::blue));
  tap(*slider->maxTempLabel());
  EXPECT_EQ(labelTaps, 0);

  tap(lock);
  EXPECT_EQ(shownViews<TQTouchView>(*slider).size(), 2U);
  EXPECT_THAT(pixelAt(lock, {20, 23}), IsColor(ui::colors::green));
  tap(*slider->maxTempLabel(), {58, 2});  // Out of the handles' reach.
  tap(*slider->minTempLabel(), {58, 22});
  EXPECT_EQ(labelTaps, 2);
}

TEST_F(Isotherm, OneLockHoldsTheWindowButNotThePickedValue) {
  slider->setIsLockMaxTemp(true);
  slider->updateTempLayouts();
  EXPECT_THAT(dragBy(*slider->selectMaxTempView(), 24), ElementsAre(Status{true, 25, 33}));
  // The window's top is held at 40 while its bottom follows 25, so it is 15 * 12 = 180 high,
  // although the picked value has dropped to 33.
  EXPECT_EQ(pickedWindow(), (Rect{0, 0, 15, 180}));
}

TEST_F(Isotherm, ReportsItsVisibilityAndHighlightsItsLabels) {
  slider->hideViews();
  slider->showViews();
  EXPECT_THAT(heard, ElementsAre(Status{false, 25, 35}, Status{true, 25, 35}));

  window->setBackgroundColor(ui::colors::red);
  slider->setLabelHighlighted(true);
  EXPECT_THAT(pixelAt(*slider->minTempLabel(), {3, 3}), IsColor(ui::colors::white));
  slider->setLabelHighlighted(false);
  // Without the highlight the label's background is translucent, and 40 percent of the window's
  // red shows through.
  EXPECT_THAT(pixelAt(*slider->minTempLabel(), {3, 3}), IsColor(ui::Color::rgb(0.4, 0, 0)));
}

TEST_F(Isotherm, TheHostMayDestroyItInTheMiddleOfADrag) {
  EXPECT_EQ(facade.createIsotherView().isotherView(), slider);
  slider->setStatusChanged([this](bool, float, float) { facade.destroyIsotherView(); });
  // The fixture gives up its own pointer, which would otherwise keep the view alive. The callback
  // then destroys the slider while steps of the drag are still to come.
  const std::weak_ptr<TQIsotherView> watched = std::exchange(slider, nullptr);
  dragBy(*facade.isotherView()->selectMaxTempView(), 200, 4);
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace talov7::test
