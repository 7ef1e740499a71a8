/*
 * Tests alert cards by showing them over a window of 400 by 600 points and checking frames, pixels
 * and answers. Tapping a button calls the completion with the button's index; the alert stays
 * until something dismisses it. Alerts shown on their own share one dimming window, while those
 * shown inside a view leave their surroundings alone. A card pops in over a short time, so tests
 * that look at its resting state first run the main loop for 200 ms.
 */
#include "harness/harness.hpp"
#include "harness/ui.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/widgets/alert/simple_alert_view.hpp"

namespace talov7 {
namespace {

using namespace test;
using testing::ElementsAre;

std::shared_ptr<ui::View> content(Size size) {
  return std::make_shared<ui::View>(Rect{0, 0, size.width, size.height});
}

KWAlertView::Buttons buttons(int count) {
  KWAlertView::Buttons row;
  while (count-- > 0) row.push_back(std::make_shared<ui::Button>());
  return row;
}

std::vector<Rect> framesOf(const auto& views) {
  std::vector<Rect> frames;
  for (const auto& view : views) frames.push_back(view->frame());
  return frames;
}

class Alert : public testing::Test {
 protected:
  Alert() {
    Clock::drive();
    // Counts taps that get past an alert to the window behind it.
    window->addGestureRecognizer(std::make_shared<ui::TapRecognizer>([this](auto&) { ++tapsBehind; }));
  }

  std::shared_ptr<PZSimpleAlertView> showSimple(const std::string& title, const std::string& message) {
    auto alert =
        std::make_shared<PZSimpleAlertView>(title, message, std::vector<std::string>{"Cancel", "确定"});
    alert->show();
    // Lets the pop-in end, so callers read frames and pixels at their resting size.
    MainLoop::runFor(200ms);
    return alert;
  }

  std::shared_ptr<ui::Window> window = showWindow({400, 600}, 2);
  std::vector<std::int64_t> answers;
  KWAlertView::Completion record = [this](KWAlertView&, std::int64_t index) { answers.push_back(index); };
  int tapsBehind = 0;
};

TEST_F(Alert, BlocksTheScreenUntilItsAnswerDismissesIt) {
  // Keeping just a weak pointer leaves the alert to the window that shows it. Index 0 dismisses it
  // inside its own completion and then uses it again, so it must live until the completion
  // returns. "Delete" answers 1 and leaves it open.
  const std::weak_ptr<KWAlertView> alert =
      KWAlertView::showAlertWithTitle("Delete photo?", "This cannot be undone.", {},
                                      [&](KWAlertView& shown, std::int64_t index) {
                                        if (index == 0) shown.dismiss();
                                        record(shown, index);
                                      },
                                      {"Cancel", "Delete"});
  // The white window reads as grey under the dimming, even in the corner far from the card.
  EXPECT_THAT(pixelAt(*window, {5, 5}), IsColor(ui::Color::gray(0.6)));
  tap(*window, {5, 5});
  tap(*findLabel(*alert.lock(), "Delete"));
  EXPECT_EQ(tapsBehind, 0);

  ui::View& cancel = *findLabel(*alert.lock(), "Cancel");  // Only the window owns the alert now.
  tap(cancel);
  EXPECT_THAT(answers, ElementsAre(1, 0));
  EXPECT_TRUE(alert.expired());
  EXPECT_THAT(pixelAt(*window, {5, 5}), IsColor(ui::colors::white));
  tap(*window, {5, 5});
  EXPECT_EQ(tapsBehind, 1);
}

TEST_F(Alert, TheCardFitsItsContentBetweenItsLeastWidthAndTheScreen) {
  struct Case {
    std::shared_ptr<ui::View> content;
    int buttons;
    Rect card;
  };
  // Content gets a margin of 5 on every side: 50 becomes 60 high, and a width of 100 is raised to
  // the least, 220. A width of 900 is cut to 380, leaving 10 on both sides. A button row adds 45,
  // and with no content the card is that row alone. Each frame is centred, such as (400 - 220) / 2
  // = 90.
  const Case cases[] = {
      {content({100, 50}), 0, {90, 270, 220, 60}},
      {content({900, 45}), 1, {10, 250, 380, 100}},
      {nullptr, 2, {90, 277.5, 220, 45}},
  };
  for (const Case& c : cases) {
    const auto alert = KWAlertView::showAlertWithCustomView(c.content, buttons(c.buttons), {}, {});
    EXPECT_EQ(alert->frame(), c.card);
    // One line lies above the row and one between neighbouring buttons, so their number equals
    // that of the buttons.
    EXPECT_EQ(std::ssize(alert->separatorViews()), c.buttons);
    alert->dismiss();
  }
}

TEST_F(Alert, ButtonsShareTheRowAndARebuildLeavesNothingOld) {
  const auto alert = KWAlertView::showAlertWithCustomView(
      content({290, 45}), buttons(3),
      [](KWAlertView& made) {
        // A bottom height of zero still gives a row of 45: the card is 45 + 10 + 45 = 100 high.
        // The offset lifts its top from 250 to 220.
        made.setBottomHeight(0);
        made.setOffsetY(-30);
      },
      record);
  EXPECT_EQ(alert->frame(), (Rect{50, 220, 300, 100}));
  EXPECT_EQ(alert->customView()->frame(), (Rect{5, 5, 290, 45}));
  // Three buttons split the width of 300 into columns of 100, each inset by 5. A separator of 0.5
  // is one pixel at this scale.
  EXPECT_THAT(framesOf(alert->buttons()),
              ElementsAre(Rect{5, 60, 90, 35}, Rect{105, 60, 90, 35}, Rect{205, 60, 90, 35}));
  EXPECT_THAT(framesOf(alert->separatorViews()),
              ElementsAre(Rect{0, 55, 300, 0.5}, Rect{100, 55, 0.5, 45}, Rect{200, 55, 0.5, 45}));

  const auto old = alert->buttons();
  // The null entry is skipped, and showing an alert that is already up must not add its parts
  // twice.
  alert->setButtons({old[2], nullptr});
  alert->setCustomView(content({340, 45}));
  alert->show();
  EXPECT_EQ(alert->subviews().size(), 4U);  // Glass, content, button and separator.
  EXPECT_EQ(alert->subviews().front()->frame(), alert->bounds());
  // The kept button now answers 0, its place in the new row; a button no longer in the row answers
  // with the value for not found.
  tap(*old[2]);
  alert->onClick(*old[0]);
  EXPECT_THAT(answers, ElementsAre(0, KWAlertView::kNotFound));

  device::setScreen({{800, 400}});
  ui::screen::capture();
  // The card is centred on the new screen with its offset kept: 400 / 2 - 30 = 170.
  EXPECT_EQ(alert->center(), (Point{400, 170}));
  alert->dismiss();
}

TEST_F(Alert, PopsInOnFrostedGlassAndDriftsWithTheTilt) {
  addView(*window, {0, 0, 200, 600})->setBackgroundColor(ui::colors::black);
  const auto alert = KWAlertView::showAlertWithCustomView(content({290, 90}), {}, {}, {});
  // The unary plus promotes the colour channel to int, so a failure prints it as a number and not
  // as a character.
  const auto brightness = [&](double x) { return +pixelAt(*window, {x, 300}).green; };
  EXPECT_GT(brightness(10), 200);  // At 1.3 times its width the card reaches from 5 to 395.
  MainLoop::runFor(200ms);
  // The resting card spans 50 to 350, so 45 shows the black behind it again.
  EXPECT_EQ(brightness(45), 0);

  // The edge behind the card shows through as a gentle slope.
  EXPECT_LT(brightness(100) + 10, brightness(300));
  EXPECT_NEAR(brightness(198), brightness(202), 3);

  // A full tilt to the left moves the card by 10, so its edge is now at 40, between the two points
  // checked.
  ui::screen::setTilt({-1, 0});
  EXPECT_GT(brightness(41), 200);
  EXPECT_EQ(brightness(39), 0);
  alert->dismiss();
}

TEST_F(Alert, AllShareOneDimmingWindowInFrontOfTheHosts) {
  const auto lower = showSimple("Lower", "");
  // Dismissing the upper alert hides the shared window although the lower one is still in it, so
  // the hit falls through to the host. The next alert brings that window back, in front of a host
  // window opened later, with the lower alert still behind it.
  showSimple("Upper", "")->dismiss();
  EXPECT_EQ(ui::screen::viewAt({200, 300}), window.get());

  const auto later = showWindow({400, 600}, 2);
  const auto next = showSimple("Next", "");
  EXPECT_TRUE(ui::screen::viewAt({200, 300})->isDescendantOf(*next));
  EXPECT_THAT(next->superview()->subviews(), ElementsAre(lower, next));
}

TEST_F(Alert, InsideAViewItNeitherDimsNorBlocks) {
  const auto stage = addView(*window, {0, 0, 400, 200});
  stage->setBackgroundColor(ui::colors::black);
  for (const bool ownCard : {false, true}) {
    const auto alert = std::make_shared<KWAlertView>(Rect{});
    // A container of the alert's own replaces the white card without changing its frame, so the
    // black stage shows through.
    if (ownCard) alert->setContainerView(content({}));
    alert->setButtons(buttons(2));
    alert->setCompletionBlock(record);
    alert->showInView(*stage);
    MainLoop::runFor(200ms);

    EXPECT_EQ(alert->backgroundView().frame(), (Rect{90, 77.5, 220, 45}));
    EXPECT_THAT(pixelAt(*stage, {150, 100}), IsColor(ownCard ? ui::colors::black : ui::colors::white));
    EXPECT_EQ(ui::screen::viewAt({5, 5}), stage.get());
    // The card spans 90 to 310, so 250 lies in its right half, on the second button, which answers
    // 1.
    tap(*stage, {250, 100});
    alert->dismiss();
    EXPECT_THAT(stage->subviews(), ElementsAre());
    EXPECT_THAT(pixelAt(*window, {5, 500}), IsColor(ui::colors::white));
  }
  EXPECT_THAT(answers, ElementsAre(1, 1));
}

TEST_F(Alert, TheMessageWrapsAndIsCutOnlyWhenItMust) {
  // The height of one line turns message heights into line counts, with some tolerance for
  // rounding.
  const double line = ui::measureText("x", ui::Font::system(14)).height;
  std::string words;
  for (int count = 0; count < 200; ++count) words += "word ";
  struct Case {
    const char* name;
    std::string title;
    std::string message;
    int lines;
  };
  const Case cases[] = {
      {"short", "Photo saved", "It is in the library.", 1},
      {"breaks", "Camera", "One\nTwo", 2},
      {"english", "Burn protection",
       "The shutter has closed to protect the sensor. Point the camera away from the heat source.", 2},
      {"chinese", "防灼烧保护", "快门已关闭以保护传感器。请将相机移开高温目标，然后再试一次。", 2},
      {"endless", words, words, 9},
  };
  for (const Case& c : cases) {
    const auto alert = showSimple(c.title, c.message);
    const Rect title = alert->textLabel()->frame();
    const Rect message = alert->detailTextLabel()->frame();
    EXPECT_NEAR(message.height / line, c.lines, 0.3) << c.name;
    EXPECT_LE(message.height, 190 - title.height - 20 + 2);
    EXPECT_LE(std::max(title.width, message.width), 340);
    EXPECT_EQ(title.y, 10);
    EXPECT_EQ(message.y, title.maxY() + 10);
    // Below the message come 10 of padding, the card's two margins of 5 and the button row of 45.
    EXPECT_EQ(alert->frame().height, message.maxY() + 10 + 10 + 45);
    for (const InterfaceStyle style : {InterfaceStyle::light, InterfaceStyle::dark}) {
      app::setInterfaceStyleOverride(style);
      savePicture(std::string("alert-") + c.name + (style == InterfaceStyle::dark ? "-dark" : "-light"));
    }
    alert->dismiss();
  }
}

}  // namespace
}  // namespace talov7
