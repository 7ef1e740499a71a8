// The example viewer, worked with the pointer from the simulated camera to the labels on the screen.

#include "viewer/viewer.hpp"

#include <gmock/gmock.h>

#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/sim/camera.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

constexpr float kTolerance = 1;  // °C

/// The numbers of a table, from the top down.
std::vector<float> resultsIn(TQCanvasTempResultView& table) {
  // Sorted by their top edge, because the order in which the views are found need not be the order
  // on the screen.
  auto cells = shownViews<TQCanvasTempResultViewCell>(table);
  std::sort(cells.begin(), cells.end(), [](auto& a, auto& b) { return a->frame().y < b->frame().y; });
  std::vector<float> numbers;
  for (const auto& cell : cells) {
    const std::string text = cell->desLabel()->text();
    // The number follows the first blank; stof skips that blank and stops at the first character
    // that cannot belong to a number, such as a unit. A text without a blank makes substr throw
    // and so fails the test.
    numbers.push_back(std::stof(text.substr(text.find(' '))));
  }
  return numbers;
}

class ViewerTest : public testing::Test {
 protected:
  // The scene is set before the camera is plugged in, so the first frame already shows the room,
  // and the screen has its size before the viewer opens. The tests find controls by their English
  // texts, hence the language. If no frame arrives, the assertion ends the test before its body
  // runs.
  void SetUp() override {
    Clock::drive();
    client.setLanguageModel(KWAssetsLanguageMode::english);
    camera->sensor().setScene(sim::room());
    camera->plugIn();
    device::setScreen({viewer::Viewer::kSize});
    window = std::make_shared<viewer::Viewer>();
    window->show();
    ASSERT_TRUE(becomesLive());
  }

  // Also used after a camera has been plugged in again, where it waits for a picture to return.
  bool becomesLive() {
    return runUntil([&] { return window->picture().shownFrame().has_value(); });
  }

  /// The alerts' window while one shows, and otherwise the viewer.
  static ui::View& frontWindow() {
    // Starts from whatever view is hit near the top left corner and climbs to its root. This finds
    // the alerts' window because that covers the whole screen, corners included.
    ui::View* view = ui::screen::viewAt({1, 1});
    while (view->superview() != nullptr) view = view->superview();
    return *view;
  }

  // Searches the front window alone, so while an alert is up the texts of the viewer behind it do
  // not count.
  static bool shows(std::string_view text) { return findLabel(frontWindow(), text) != nullptr; }

  // Throwing names the missing text in the failure and keeps the caller from tapping a view that
  // is not there.
  static ui::View& label(const std::string& text) {
    const auto found = findLabel(frontWindow(), text);
    if (!found) throw std::runtime_error("nothing on the screen reads " + text);
    return *found;
  }

  // The wait lets the effects of the tap settle, so the next lookup finds the new page or alert.
  static void click(ui::View& view) {
    tap(view);
    MainLoop::runFor(600ms);
  }

  // Looks up each text just before its click, as a later one may appear only through an earlier
  // click.
  static void click(std::initializer_list<const char*> texts) {
    for (const char* text : texts) click(label(text));
  }

  static viewer::Switch& switchOf(const std::string& title) {
    // The switch is found among the views beneath the parent of its title, and at() throws if
    // there is none.
    return *shownViews<viewer::Switch>(*label(title).superview()).at(0);
  }

  TQCanvas& canvas() { return window->picture().canvas(); }

  // Takes points in pixels of the picture as shown and scales them to the overlay. One factor
  // serves both axes, so the picture must fill the overlay in its own proportions. The width is
  // read anew each time because a rotation changes it. A frame must be showing, as the optional is
  // dereferenced unchecked.
  void dragOverImage(Point from, Point to) {
    const ui::View& overlay = *canvas().canvasView();
    const double zoom = overlay.bounds().width / window->picture().shownFrame()->image.width();
    drag(overlay, {zoom * from.x, zoom * from.y}, {zoom * to.x, zoom * to.y});
  }

  /// The numbers in the table of the rectangles, from the top down.
  std::vector<float> rectangleResults() { return resultsIn(*canvas().canvasView()->tempResultRectView()); }

  TQClient& client = TQClient::client();
  const std::shared_ptr<sim::Camera> camera = sim::Camera::make();
  std::shared_ptr<viewer::Viewer> window;
};

TEST_F(ViewerTest, ARectangleOverATargetShowsItsTemperatureInEveryRotation) {
  using enum TQIRRotationType;
  // The viewer starts in landscape, so four turns pass through the other rotations and end where
  // they began.
  for (const TQIRRotationType rotation : {portrait, landscapeUpsideDown, portraitUpsideDown, landscape}) {
    click({"Rotate"});
    // The first turn finds no items and is not questioned. Later ones do ask, because the
    // rectangle over the last target of the round before is still there.
    if (rotation != portrait) click({"Rotate and remove"});
    ASSERT_EQ(client.irRotationType(), rotation);
    EXPECT_TRUE(canvas().items().empty()) << "an item stayed while the scene turned beneath it";
    // Maps a point of the landscape picture to the turned one. In portrait the corner 0,0 goes to
    // the top right, at the image height and 0; upside down in portrait it goes to the bottom
    // left.
    const auto turned = [rotation](double x, double y) {
      if (rotation == portrait) return Point{sim::kImageHeight - y, x};
      if (rotation == landscapeUpsideDown) return Point{sim::kImageWidth - x, sim::kImageHeight - y};
      return rotation == portraitUpsideDown ? Point{y, sim::kImageWidth - x} : Point{x, y};
    };

    for (const auto& [name, area, celsius] : sim::roomTargets()) {
      SCOPED_TRACE(name + " in rotation " + std::to_string(static_cast<int>(rotation)));
      // Leaves one rectangle at a time, so the table holds exactly three numbers. A turned drag
      // may run from right to left or upwards, which must measure the same area.
      canvas().clearAllViews();
      dragOverImage(turned(area.x, area.y), turned(area.x + area.width, area.y + area.height));
      const auto near = FloatNear(celsius, kTolerance);
      EXPECT_THAT(rectangleResults(), ElementsAre(near, near, near));
    }
  }
}

// A circle over the mug lists its three temperatures beside the others; the marks of every item say which
// is which; and a turn of the picture asks before it removes the items.
TEST_F(ViewerTest, EveryItemsValuesStayReadableAndRotatingAsksFirst) {
  click({"Line"});
  dragOverImage({6, 126}, {68, 114});
  click({"Rectangle"});
  dragOverImage({203, 126}, {237, 154});
  click({"Circle"});
  const sim::Target mug = sim::roomTargets().at(2);
  const sim::Area& area = mug.area;
  // The width serves for both axes, which makes the box of the circle square. Adding 0.0 turns the
  // numbers into doubles, as a braced point allows no narrowing.
  dragOverImage({area.x + 0.0, area.y + 0.0}, {area.x + area.width + 0.0, area.y + area.width + 0.0});
  MainLoop::runFor(1s);
  const auto near = FloatNear(mug.celsius, kTolerance);
  EXPECT_THAT(resultsIn(*canvas().canvasView()->tempResultCircleView()), ElementsAre(near, near, near));
  for (const auto& item : canvas().items()) {
    // The cast to a reference throws for an item of another type. It must succeed for the line,
    // the rectangle and the circle alike.
    const auto& extent = dynamic_cast<const TQCanvasItemLine&>(*item);
    ASSERT_TRUE(extent.maxTempDotView() && extent.minTempDotView());
    EXPECT_TRUE(findLabel(*extent.maxTempDotView(), "max") && findLabel(*extent.minTempDotView(), "min"));
    EXPECT_TRUE(extent.maxTempDotView()->superview()) << "the marks are shown";
  }
  savePicture("viewer before rotating");

  click({"Rotate"});
  EXPECT_TRUE(shows("Rotate the picture?"));
  savePicture("viewer asked to rotate");
  // Cancelling must leave both the rotation and the three items as they were.
  click({"Cancel"});
  EXPECT_EQ(client.irRotationType(), TQIRRotationType::landscape);
  EXPECT_EQ(canvas().items().size(), 3U);

  click({"Rotate", "Rotate and remove"});
  EXPECT_EQ(client.irRotationType(), TQIRRotationType::portrait);
  MainLoop::runFor(1s);
  EXPECT_TRUE(canvas().items().empty());
  click({"Circle"});
  // The same box over the mug after the turn: x becomes the image height less y, and y becomes the
  // old x. The higher edge, y plus width, therefore gives the left side.
  dragOverImage({sim::kImageHeight - area.y - area.width + 0.0, area.x + 0.0},
                {sim::kImageHeight - area.y + 0.0, area.x + area.width + 0.0});
  MainLoop::runFor(1s);
  EXPECT_THAT(resultsIn(*canvas().canvasView()->tempResultCircleView()), ElementsAre(near, near, near));
  // The narrower portrait picture still shows the four tables whole.
  click({"Point"});
  // In portrait the picture is as wide as the landscape one is high, so the zoom is worked out
  // from the image height.
  const double zoom = canvas().canvasView()->bounds().width / sim::kImageHeight;
  tap(*canvas().canvasView(), {zoom * 130, zoom * 33});
  click({"Line"});
  dragOverImage({20, 150}, {100, 150});
  click({"Rectangle"});
  dragOverImage({37, 203}, {65, 237});
  MainLoop::runFor(1s);
  const TQCanvasView& overlay = *canvas().canvasView();
  // One item of each kind now exists, so no table may be hidden, and the right edge of each must
  // stay within the container.
  for (const auto& table : {overlay.tempResultDotView(), overlay.tempResultLineView(),
                            overlay.tempResultRectView(), overlay.tempResultCircleView()}) {
    EXPECT_FALSE(table->hidden());
    EXPECT_LE(table->frame().maxX(), overlay.tempResultContainerView()->bounds().width);
  }
  savePicture("viewer after rotating");
}

TEST_F(ViewerTest, ACircleMeasuresItsDiscAndNotTheCornersOfItsBox) {
  // The drag makes a box of 40 by 40 around the disc's centre, and its circle has a radius of 20,
  // inside the hot disc of 24. The box's corners are about 28 from the centre, in the surroundings
  // at 20 degrees, so counting them would pull the minimum down from 70.
  camera->sensor().setScene(sim::Scene({20}).fillDisc({100, 80}, 24, {70}));
  MainLoop::runFor(1s);
  click({"Circle"});
  dragOverImage({80, 60}, {120, 100});
  const auto& circle = dynamic_cast<const TQCanvasItemCircle&>(*canvas().items().at(0));
  EXPECT_NEAR(circle.minTempDot()->pointTemp(), 70, kTolerance);
  EXPECT_NEAR(circle.averageTemp(), 70, kTolerance);
}

TEST_F(ViewerTest, ASwitchStoresItsSettingAndShowsItsPosition) {
  ASSERT_TRUE(switchOf("Measurement tools").selected());
  click(switchOf("Measurement tools"));
  EXPECT_FALSE(client.enableMeasture());
  viewer::Switch& off = switchOf("Measurement tools");
  // When off, the left end of the switch is white at this point; when on, the same point shows the
  // accent colour.
  EXPECT_THAT(pixelAt(off, {12, 13}), IsColor(ui::colors::white));
  // With the tools switched off, the same drag that elsewhere adds an item must add none.
  dragOverImage({80, 60}, {120, 100});
  EXPECT_TRUE(canvas().items().empty());

  click(off);
  EXPECT_TRUE(client.enableMeasture());
  EXPECT_THAT(pixelAt(switchOf("Measurement tools"), {12, 13}), IsColor(viewer::kAccent));
}

TEST_F(ViewerTest, AnAlarmCanBeSwitchedOnAndOffAgain) {
  click({"Temperature settings", "Temperature alarms"});
  // The switch is looked up again after each click, so the check reads the one on the screen at
  // that moment.
  for (const bool on : {true, false}) {
    click(switchOf("High-temperature alarm"));
    EXPECT_EQ(switchOf("High-temperature alarm").selected(), on);
    EXPECT_EQ(shows("Alarm"), on);
  }
}

TEST_F(ViewerTest, AChosenUnitReachesTheResults) {
  const auto [name, area, celsius] = sim::roomTargets().back();
  // No tool is picked first, since the rectangle is in use from the start. It is drawn before the
  // unit changes, so an existing result has to be converted, by adding 273.15.
  dragOverImage({1.0 * area.x, 1.0 * area.y}, {1.0 * area.x + area.width, 1.0 * area.y + area.height});
  click({"Temperature settings", "Temperature unit", "Kelvin (K)"});
  EXPECT_THAT(rectangleResults(), testing::Each(FloatNear(celsius + 273.15F, kTolerance)));
}

TEST_F(ViewerTest, ClearingAsksFirst) {
  dragOverImage({80, 60}, {120, 100});
  click({"Clear", "Cancel"});
  EXPECT_EQ(canvas().items().size(), 1U);
  click({"Clear", "Remove all"});
  EXPECT_TRUE(canvas().items().empty());
  // The front window is the viewer once more, which shows that the alert's window has gone after
  // the answer.
  EXPECT_EQ(&frontWindow(), window.get());
}

TEST_F(ViewerTest, ThePictureComesBackWithTheCamera) {
  // The viewer stays open throughout: its settings give way to the notice and must come back with
  // the picture, without a new window.
  camera->unplug();
  MainLoop::runFor(1s);
  EXPECT_TRUE(shows("No camera"));
  EXPECT_FALSE(shows("Image settings"));
  camera->plugIn();
  ASSERT_TRUE(becomesLive());
  EXPECT_TRUE(shows("Image settings"));
}

}  // namespace
}  // namespace talov7::test
