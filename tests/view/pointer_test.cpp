/*
 * Drives simulated presses, moves and releases through a small view tree and compares what the
 * views and gesture recognisers report. The fixture nests one view in another inside a window, and
 * the callbacks it attaches append a line of text to a shared list. A test acts, then takes the
 * list, which empties it for the next phase. Positions in the expected lines are therefore the
 * whole evidence, so the frames of the fixture and the numbers in the tests must change together.
 */
#include <numbers>

#include "harness/ui.hpp"
#include "platform/text.hpp"
#include "talov7/view/button.hpp"

namespace talov7::ui {
namespace {

using namespace test;
using testing::ElementsAre;
using Events = std::vector<std::string>;

// The handlers dereference the list pointer without a check, so a test must set it before the
// first touch arrives.
struct TouchRecorder : View {
  void touchesBegan(const Touch&) override { events->push_back("down"); }
  void touchesMoved(const Touch&) override { events->push_back("move"); }
  void touchesEnded(const Touch&) override { events->push_back("up"); }
  void touchesCancelled(const Touch&) override { events->push_back("cancel"); }
  Events* events = nullptr;
};

class Pointer : public testing::Test {
 protected:
  // The extra task runs before the location is read, which lets a test remove the view and still
  // have the recogniser use it afterwards. Name and task are captured by copy because the
  // recogniser outlives this call.
  std::shared_ptr<TapRecognizer> addTap(View& view, const std::string& name, const Task& then = {}) {
    auto recognizer = std::make_shared<TapRecognizer>([=, this](TapRecognizer& tap) {
      if (then) then();
      const Point at = tap.location(tap.view());
      events.push_back(formatText("%s tap %g,%g", name.c_str(), at.x, at.y));
    });
    view.addGestureRecognizer(recognizer);
    return recognizer;
  }

  // The location is given in the outer view's coordinates but the translation in those of the
  // panned view, so the two differ once that view is turned. The state's integer value indexes the
  // names, which must stay in the order of the enum.
  std::shared_ptr<PanRecognizer> addPan(View& view, const std::string& name, const Task& then = {}) {
    auto recognizer = std::make_shared<PanRecognizer>([=, this](PanRecognizer& pan) {
      if (then) then();
      constexpr const char* kStates[] = {"possible", "began", "changed", "ended", "cancelled"};
      const Point at = pan.location(outer.get());
      const Point by = pan.translation(pan.view());
      // Resetting makes every line report the step since the line before: a drag from 110 over 120
      // to 130 reads 10 and 10, not 10 and 20.
      pan.resetTranslation();
      events.push_back(formatText("%s %s %g,%g by %g,%g", name.c_str(),
                                  kStates[static_cast<int>(pan.state())], at.x, at.y, by.x, by.y));
    });
    view.addGestureRecognizer(recognizer);
    return recognizer;
  }

  Events take() { return std::exchange(events, {}); }

  std::shared_ptr<Window> window = showWindow();
  std::shared_ptr<View> outer = addView(*window, {10, 10, 300, 300});
  std::shared_ptr<View> inner = addView(*outer, {100, 100, 50, 50});
  Events events;
};

TEST_F(Pointer, TheDeepestEnabledRecogniserOfEachKindWins) {
  addTap(*outer, "outer");
  addPan(*outer, "outer");
  const auto innerTap = addTap(*inner, "inner");
  const auto innerPan = addPan(*inner, "inner");

  // A movement of 2 by 3 is still a tap, reported where the press began.
  drag(*inner, {5, 5}, {7, 8});  // A shaky tap.
  drag(*outer, {110, 110}, {130, 110}, 2);
  EXPECT_THAT(take(),
              ElementsAre("inner tap 5,5", "inner began 110,110 by 0,0", "inner changed 120,110 by 10,0",
                          "inner changed 130,110 by 10,0", "inner ended 130,110 by 0,0"));

  // With the inner pair disabled the same presses fall to the outer pair. The centre of the inner
  // view, 25,25, is 125,125 in the outer one, and the pan goes on after the pointer has left the
  // view at -50.
  innerTap->setEnabled(false);
  innerPan->setEnabled(false);
  tap(*inner);
  drag(*outer, {110, 110}, {-50, 110}, 1);
  EXPECT_THAT(take(), ElementsAre("outer tap 125,125", "outer began 110,110 by 0,0",
                                  "outer changed -50,110 by -160,0", "outer ended -50,110 by 0,0"));
}

TEST_F(Pointer, TranslationFollowsTheAxesOfATurnedView) {
  // After a quarter turn the view's own x axis points down the screen, so a drag of 30 downwards
  // reads as 30,0.
  inner->setTransform(Transform::rotation(std::numbers::pi / 2));
  addPan(*inner, "inner");
  drag(*outer, {120, 120}, {120, 150}, 1);
  EXPECT_EQ(events.at(1), "inner changed 120,150 by 30,0");
}

TEST_F(Pointer, RawTouchesRiseToWhoeverWantsThemUntilAGestureTakesOver) {
  const auto recorder = addView<TouchRecorder>(*outer, {0, 0, 50, 50});
  recorder->events = &events;
  addView(*recorder, {0, 0, 20, 20});
  // This is 5,5 in the outer view, over the recorder. Moving without a press must add no "move".
  screen::pointerMove({15, 15});
  drag(*outer, {5, 5}, {7, 5}, 1);
  EXPECT_THAT(take(), ElementsAre("down", "move", "up"));

  addPan(*recorder, "pan");
  press(*outer, {5, 5});
  // A move of 2 is too short for the pan and adds no line. The next one cancels the raw touch, and
  // the pan then begins back at the press point, so its first step is the full 10.
  moveTo(*outer, {7, 5});
  moveTo(*outer, {15, 5});
  // A second press while the first is held cancels the pan at its last position.
  press(*outer, {200, 5});
  EXPECT_THAT(take(), ElementsAre("down", "cancel", "pan began 5,5 by 0,0", "pan changed 15,5 by 10,0",
                                  "pan cancelled 15,5 by 0,0"));
}

TEST_F(Pointer, AViewMayBeRemovedInsideItsOwnCallback) {
  const std::weak_ptr<View> watched = inner;
  // The exchange empties the fixture's pointer while the temporary keeps the view alive through
  // its removal; the weak pointer then shows that nothing else holds on to it.
  addTap(*inner, "inner", [&] { std::exchange(inner, nullptr)->removeFromSuperview(); });
  tap(*outer, {110, 110});
  EXPECT_EQ(take().size(), 1U);
  EXPECT_TRUE(watched.expired());

  addPan(*addView(*outer, {0, 0, 50, 50}), "gone", [&] {
    for (const auto& view : outer->subviews()) view->removeFromSuperview();
  });
  drag(*outer, {10, 10}, {90, 10});
  EXPECT_THAT(take(), ElementsAre(testing::StartsWith("gone began"), testing::StartsWith("gone cancelled")));
}

TEST_F(Pointer, ADragIsCancelledWhenItsRecogniserIsDisabled) {
  const auto pan = addPan(*inner, "inner");
  press(*outer, {110, 110});
  moveTo(*outer, {120, 110});
  // Drops the began and changed lines, leaving the cancellation as the sole entry. The release
  // afterwards adds none.
  take();
  pan->setEnabled(false);
  release(*outer, {140, 110});
  EXPECT_THAT(take(), ElementsAre("inner cancelled 120,110 by 0,0"));
}

TEST_F(Pointer, AButtonKeepsItsTapsAndFiresOnlyWhenReleasedInside) {
  addTap(*outer, "outer");
  const auto button = addView<Button>(*outer, {0, 0, 80, 40});
  button->setFillColor(colors::blue);
  button->setFillColor(colors::red, ControlState::highlighted);
  button->setAction(ControlEvent::touchDown, [&] { events.push_back("down"); });
  // A second action for the same event without an owner replaces this one, while the action
  // registered with an owner is kept beside it.
  button->setAction(ControlEvent::touchUpInside, [&] { events.push_back("replaced"); });
  button->setAction(ControlEvent::touchUpInside, [&] { events.push_back("click"); });
  button->setAction(
      ControlEvent::touchUpInside, [&] { events.push_back("other owner"); }, this);

  press(*button, {5, 5});
  EXPECT_THAT(take(), ElementsAre("down"));
  EXPECT_THAT(pixelAt(*button, {5, 5}), IsColor(colors::red));
  release(*button, {5, 5});
  EXPECT_THAT(take(), ElementsAre("click", "other owner"));
  EXPECT_THAT(pixelAt(*button, {5, 5}), IsColor(colors::blue));

  drag(*button, {5, 5}, {200, 5});
  EXPECT_THAT(take(), ElementsAre("down"));
  // A disabled button still swallows the tap: neither its own actions nor the outer view's
  // recogniser run.
  button->setEnabled(false);
  tap(*button);
  EXPECT_THAT(take(), ElementsAre());
}

TEST_F(Pointer, TheFrontmostShownWindowTakesThePress) {
  addTap(*outer, "outer");
  const auto front = showWindow();
  tap(*outer);
  EXPECT_THAT(take(), ElementsAre());
  front->setHidden(true);
  tap(*outer);
  EXPECT_EQ(take().size(), 1U);
}

}  // namespace
}  // namespace talov7::ui
