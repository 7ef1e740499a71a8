/*
 * Checks the parts of the support code that act on views: texts that follow the language, views
 * that turn with the device, and the map with its marker. Each test changes something global, such
 * as the language, orientation or screen, and then reads the views it affects. The map tests share
 * a fixture that shows the map through the shared location manager and lays it out, since marker
 * frames exist only after layout.
 */
#include <gmock/gmock.h>

#include <numbers>

#include "talov7/support/asserts_util.hpp"
#include "talov7/support/device.hpp"
#include "talov7/support/drawing.hpp"
#include "talov7/support/localized_views.hpp"
#include "talov7/support/location_manager.hpp"
#include "talov7/view/screen.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;

TEST(LocalizedViews, TextsFollowTheLanguageUntilTheViewIsGone) {
  KWAssertsUtil::setAssetsLanguageMode(KWAssetsLanguageMode::english);
  auto button = std::make_shared<ui::Button>();
  const auto plain = std::make_shared<ui::Label>();
  const auto formatted = std::make_shared<ui::Label>();
  kw_setTitle(*button, "确定");
  kw_setTitle(*button, "取消", ui::ControlState::selected);
  // A later kw_setText replaces the formatter, and further down a formatter replaces a localized
  // text. The last call decides whether the label follows the language.
  kw_setTextFormatter(*plain, "%s", "dropped");
  kw_setText(*plain, "取消");
  kw_setText(*formatted, "取消");
  // The argument goes in as it is, so its own %s isn't expanded. The second placeholder finds no
  // argument and becomes empty, %% gives one sign, and %n and the final % stay.
  kw_setTextFormatter(*formatted, "%@ %% %n%s%", "9%s");
  EXPECT_EQ(button->title(), "OK");
  EXPECT_EQ(plain->text(), "Cancel");

  KWAssertsUtil::setAssetsLanguageMode(KWAssetsLanguageMode::chinese);
  EXPECT_EQ(button->title(), "确定");
  EXPECT_EQ(button->title(ui::ControlState::selected), "取消");
  EXPECT_EQ(plain->text(), "取消");
  EXPECT_EQ(formatted->text(), "9%s % %n%");

  // The language changes once more after the button is gone, so a registration that outlived it
  // would touch a dead view.
  button = nullptr;
  KWAssertsUtil::setAssetsLanguageMode(KWAssetsLanguageMode::english);
}

TEST(DeviceTurns, EachOperationHasItsAngleForEachOrientation) {
  using enum DeviceOrientation;
  // No operation produces seven quarter turns, so finding it afterwards means the view was left
  // alone.
  constexpr double kUntouched = 7;
  struct Case {
    DeviceOrientation orientation;
    double portraitOnly, all, butUpsideDown;  // In quarter turns.
  };
  // In order: the tracker starts after the first, and landscape depends on the portrait before it.
  constexpr Case kCases[] = {{portrait, kUntouched, 2, 0},       {portrait, 0, 0, 0},
                             {landscapeLeft, kUntouched, 1, 1},  {landscapeRight, kUntouched, -1, -1},
                             {portraitUpsideDown, 2, 2, 0},      {landscapeLeft, kUntouched, 1, -1},
                             {landscapeRight, kUntouched, -1, 1}};
  const auto view = std::make_shared<ui::View>();
  // Resets the view before each operation, because a result carried over from the one before could
  // pass for a new turn.
  const auto quartersAfter = [&](void (*operation)(ui::View&, bool)) {
    view->setTransform(ui::Transform::rotation(kUntouched * std::numbers::pi / 2));
    operation(*view, false);
    return view->transform().angle / (std::numbers::pi / 2);
  };
  for (const Case& c : kCases) {
    // The pointer difference is the index of the case, shown when a check fails.
    SCOPED_TRACE(&c - kCases);
    device::setOrientation(c.orientation);
    EXPECT_DOUBLE_EQ(quartersAfter(KWDevice::rotateViewToPortraitOrientation), c.portraitOnly);
    EXPECT_DOUBLE_EQ(quartersAfter(KWDevice::rotateViewToAllOrientation), c.all);
    EXPECT_DOUBLE_EQ(quartersAfter(KWDevice::rotateViewToButUpsidedownOrientation), c.butUpsideDown);
    // Comes last so that the first case runs without tracking. Calling it again must not forget
    // the portrait direction, on which the two final cases depend.
    KWDevice::enableRotation();
  }

  Clock::drive();
  EXPECT_FALSE(view->isAnimating());
  KWDevice::rotateViewToAllOrientation(*view, true);
  // The two sleeps end at 299 and 301 ms, on either side of the animation's 300 ms.
  Clock::sleep(299ms);
  EXPECT_TRUE(view->isAnimating());
  Clock::sleep(2ms);
  EXPECT_FALSE(view->isAnimating());
}

class Map : public testing::Test {
 protected:
  void SetUp() override {
    // Set for each test, since one of them enlarges the screen.
    device::setScreen({.size = {200, 160}});
    window = std::make_shared<ui::Window>();
    window->show();
    // The place is 0.001 degrees from the date line, so that a neighbour across it can be tested.
    manager.showMapView(*window, photo, 60, 179.999);
    window->layoutIfNeeded();
  }

  static void tap(Point point) {
    ui::screen::pointerDown(point);
    ui::screen::pointerUp(point);
  }

  KWLocationManager& manager = KWLocationManager::sharedLocationManager();
  const std::optional<Image> photo = kw_createImageWithColor(ui::colors::red, {300, 200});
  std::shared_ptr<ui::Window> window;
};

TEST_F(Map, TheMarkerStandsOnThePlaceUntilTheMapIsCleared) {
  EXPECT_EQ(manager.mapView()->region(), (MapView::Region{{60, 179.999}, 0.008, 0.008}));
  const auto marker = manager.mapView()->viewOf(*manager.myAnnotation());
  // The screen's centre is (100, 80), and the marker's lower left corner stands on it: 50 + 30 =
  // 80.
  EXPECT_EQ(marker->frame(), (Rect{100, 50, 30, 30}));

  const Image shown = ui::screen::capture().value();
  EXPECT_EQ(shown.pixel(115, 65), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shown.pixel(101, 65), (Image::Pixel{255, 255, 255, 255}));
  // Column 131 is just past the marker's right edge at 130, and (10, 10) is far enough away to
  // show the bare map.
  EXPECT_LT(shown.pixel(131, 70).green, shown.pixel(10, 10).green - 50) << "the shadow";

  device::setScreen({.size = {400, 300}});
  // Nothing here asks for layout; capturing the screen has to bring it about. The new centre is
  // (200, 150), which puts the marker's top at 120.
  ui::screen::capture();
  EXPECT_EQ(marker->frame(), (Rect{200, 120, 30, 30}));

  manager.clearMapView();
  // Clearing a map that is already gone must do nothing.
  manager.clearMapView();
  EXPECT_THAT(window->subviews(), testing::IsEmpty());
  EXPECT_FALSE(manager.mapView() || manager.myAnnotation());
}

TEST_F(Map, AReusedMarkerMovesToItsNewPlaceAndShowsItsTitleOnATap) {
  MapView& map = *manager.mapView();
  const auto marker = map.viewOf(*manager.myAnnotation());
  tap(marker->center());
  // The manager's own annotation opens no callout, so the marker remains the only subview.
  EXPECT_EQ(map.subviews().size(), 1U);
  map.removeAnnotation(*manager.myAnnotation());

  // 20,000 points a degree; across the date line, and at 60° a degree of longitude is half as long.
  const auto other = std::make_shared<KWAnnotation>(Coordinate{59.999, -179.999}, "Pump", "71 °C", photo);
  map.addAnnotation(other);
  map.layoutIfNeeded();
  // The view of the removed annotation is used again, so position and content from its earlier
  // place must be replaced.
  EXPECT_EQ(map.viewOf(*other), marker);
  // The longitudes are 0.002 degrees apart across the date line, at 10,000 points each: 100 + 20 =
  // 120. The latitude is 0.001 lower, which moves the foot from 80 to 100.
  EXPECT_NEAR(marker->frame().x, 120, 0.01);
  EXPECT_NEAR(marker->frame().maxY(), 100, 0.01);

  tap(marker->center());
  map.layoutIfNeeded();
  const auto callout = std::dynamic_pointer_cast<ui::Label>(map.subviews().back());
  ASSERT_TRUE(callout);
  EXPECT_EQ(callout->text(), "Pump\n71 °C");
  EXPECT_LT(callout->frame().maxY(), marker->frame().y);
  // A tap on the empty map closes the callout and leaves the marker.
  tap({5, 5});
  map.layoutIfNeeded();
  EXPECT_EQ(map.subviews().size(), 1U);
}

}  // namespace
}  // namespace talov7
