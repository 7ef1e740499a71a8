/*
 * Checks when the shutter closes and opens again, by reading back the commands that the simulated
 * camera records and the events that the host notes. `Shutter` covers single cycles, plans, the
 * automatic decision and gain switches asked for by hand; `Automation` builds on it for switches
 * that the temperatures trigger and for burn protection. Time is driven by `MainLoop::runFor` and
 * `runUntil`, so the expected seconds and frame counts are exact. Tests that measure temperatures
 * run a cycle first, through `startAndCycle` or a gain switch.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "client/fixture.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7::test {
namespace {

using sim::Command;
using testing::ElementsAre;

class Shutter : public ClientTest {
 protected:
  /// Runs for a while and gives the whole seconds after which the shutter was closed.
  std::vector<int> closingsWithin(Duration duration) {
    constexpr std::uint8_t kCloseLine = 0x10;
    const auto start = Clock::now();
    MainLoop::runFor(duration);
    std::vector<int> seconds;
    for (const sim::ReceivedCommand& command : camera->takeCommands()) {
      // `setGpioByMask` also serves other purposes than closing, so byte 5 of the packet decides.
      if (command.time >= start && command.command == Command::setGpioByMask &&
          command.packet[5] == kCloseLine) {
        // Rounding absorbs the small delay before the command goes out: a closing at 3.02 s is
        // listed as 3.
        seconds.push_back(int(std::lround(toSeconds(command.time - start))));
      }
    }
    return seconds;
  }

  // The service and the automation each keep a gain-switch flag of their own, and a frozen picture
  // can outlast both, so all four conditions are asked.
  bool isIdle() const {
    return !client.frozenImage() && !cameraService->shutterStarting() && !cameraService->gainSwitching() &&
           !automation->isGainSwitching();
  }
};

TEST_F(Shutter, OneOfManySimultaneousRequestsRunsAndTheDisplayNeverShowsTheShutter) {
  ASSERT_TRUE(start());
  cameraService->setStartBlurrScreenCheck(true);
  nextFrame();
  const int framesBefore = host->heard.get().frames;
  std::string answers;
  // The first callback marks the end of a cycle with D; the second tells at once whether the
  // request was refused (x) or accepted (o). Four requests thus give one o, three x and one D.
  inParallel(4, [&](int) {
    cameraService->openShutter([&] { answers += 'D'; },
                               [&](bool conflict) { answers += conflict ? 'x' : 'o'; });
  });
  EXPECT_FALSE(camera->sensor().isShutterOpen());
  // The accepted cycle ends last, so a trailing D means that the refusals are in as well.
  ASSERT_TRUE(runUntil([&] { return answers.ends_with('D'); }));
  EXPECT_THAT(answers, testing::UnorderedElementsAre('o', 'x', 'x', 'x', 'D'));
  EXPECT_LE(host->heard.get().frames - framesBefore, 1) << "one may be due at the very moment of the end";
  EXPECT_TRUE(camera->sensor().isShutterOpen() && isIdle());

  // The cycle has cleared the flag set at the top of the test; it comes back by itself within 2001
  // ms.
  EXPECT_FALSE(cameraService->startBlurrScreenCheck());
  MainLoop::runFor(2001ms);
  EXPECT_TRUE(cameraService->startBlurrScreenCheck());
}

TEST_F(Shutter, ACycleThatFailsOrIsStoppedSaysSoAndLeavesTheShutterOpen) {
  // Nothing waits for this callback. It would fail the test if it ran at any time before the end.
  client.openShutter([](bool) { ADD_FAILURE() << "answered without a stream"; });
  ASSERT_TRUE(start());
  // One such command is let through, so the fault is aimed at a later step than the first and the
  // cycle has to recover with the shutter already moved.
  camera->inject({.command = Command::setGpioByMask, .skip = 1});
  EXPECT_FALSE(shutterCycle());
  EXPECT_TRUE(camera->sensor().isShutterOpen() && isIdle());

  // Queued before the cycle begins, so the stop lands 100 ms into it.
  Queue::main().after(100ms, [&] { client.stopStream(nullptr); });
  EXPECT_FALSE(shutterCycle());
  MainLoop::runFor(1s);
  EXPECT_TRUE(camera->sensor().isShutterOpen() && isIdle());
}

/// Where a child run of the test below writes what it saw.
constexpr const char* kCycleRecord = "TALOV7_CYCLE_RECORD";

// In driven time a run repeats exactly, however the threads take turns, and runs side by side make them take
// turns in many ways. A frame that is on its way when a cycle begins is averaged in every run or in none.
TEST_F(Shutter, ACycleTakesTheSameFramesInEveryRun) {
  // The test plays two roles. With the variable set it is a child that records its bytes and
  // returns; without it, it is the parent that starts the children, so the recursion ends after
  // one level.
  if (const char* record = std::getenv(kCycleRecord)) {
    ASSERT_TRUE(startAndCycle());
    show(sim::Scene({400}));
    ASSERT_TRUE(outcomeOf([&](auto done) {
      cameraService->switchISPGain(
          false, [done](bool ok) { done(ok, std::nullopt); }, nullptr);
    }));
    ASSERT_TRUE(shutterCycle());
    // The record joins the offset file that the cycle wrote with the raw temperatures of three
    // frames, so a difference in either shows up.
    std::vector<std::uint8_t> seen;
    const auto note = [&](const Data& data) {
      seen.insert(seen.end(), data.bytes().begin(), data.bytes().end());
    };
    note(files::read(*TQISPClient::ispClient().bDataBinPath()).value());
    for (int i = 0; i < 3; ++i) note(nextFrame().originalTemp);
    ASSERT_TRUE(files::replace(record, seen));
    return;
  }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kRuns = 4;  // Each run is slow there; these look for races of the threads, not of the frames.
#else
  constexpr int kRuns = 24;
#endif
  const Path folder = scratchDirectory();
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    // Each child gets a file named after its index, so that children running side by side don't
    // overwrite one another.
    children.push_back(startChild({std::string(kCycleRecord) + "=" + (folder / std::to_string(i)).string()},
                                  std::string(test.test_suite_name()) + "." + test.name()));
  }
  for (const pid_t child : children) EXPECT_EQ(waitForChild(child), 0);
  const std::optional<Data> first = files::read(folder / "0");
  // Without this check, files missing from all runs would compare as equal empty optionals.
  ASSERT_TRUE(first);
  for (int i = 1; i < kRuns; ++i) EXPECT_EQ(files::read(folder / std::to_string(i)), first) << "run " << i;
}

TEST_F(Shutter, PlansRunAfterTheirWholeSecondsUntilStopped) {
  ASSERT_TRUE(start());
  client.startShutterPlan();
  EXPECT_THAT(closingsWithin(17s), ElementsAre(0, 3, 10, 15));
  // The new plan replaces the running one. 2.9 counts as 2 whole seconds, and the 3 is counted
  // from there, which puts the next closing at 5, outside the window of 4 s.
  cameraService->startShutterPlanWithDelayTimes({2.9, 3});
  EXPECT_THAT(closingsWithin(4s), ElementsAre(2));
  inParallel(1, [&](int) { client.stopShutterPlan(); });
  // This window spans seconds 4 to 6 of the plan, so the closing due at 5 would appear here if the
  // stop had failed.
  EXPECT_THAT(closingsWithin(2s), ElementsAre());
}

TEST_F(Shutter, TheAutomaticDecisionWaitsForItsIntervalOrAJumpOfTheReading) {
  ASSERT_TRUE(start());
  cameraService->setOpenedShutterDuration(3);
  cameraService->setMinOpenedShutterDuration(2);
  std::string calls;
  // Each check adds a dot, followed by <> when the decision calls both callbacks; the final string
  // therefore shows which checks fired.
  const auto check = [&](Duration later, int reading) {
    MainLoop::runFor(later);
    calls += '.';
    cameraService->autoShutterCheckByFrameRefresh([&] { calls += '<'; }, [&] { calls += '>'; }, reading);
  };
  check(0s, 1000);
  check(1s, 1300);  // The jump is remembered until the shortest interval has passed.
  check(1100ms, 1300);
  // Now 2.1 s after the last firing, the minimum of 2 s has passed, yet neither a reading of 0 nor
  // the 1100 after it counts as a jump. The check at 1150 fires because 3.1 s exceed the interval
  // of 3 s.
  check(2100ms, 0);
  check(0s, 1100);
  check(1s, 1150);
  // While frozen, neither the elapsed 4 s nor the leap to 9000 leads to a cycle.
  cameraService->setFreezed(true);
  check(4s, 9000);
  EXPECT_EQ(calls, "...<>...<>.");
}

TEST_F(Shutter, AGainSwitchEndsWithACycleAndAPlanOrReportsItsFailure) {
  const auto switchTo = [&](bool high) {
    return outcomeOf([&](auto done) {
      cameraService->switchISPGain(
          high, [done](bool ok) { done(ok, std::nullopt); }, nullptr);
    });
  };
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({400}));
  ASSERT_TRUE(switchTo(false));
  EXPECT_NEAR(measure(), 400, 2);
  // The switch has already run its cycle, so this plan has no closing at 0, unlike the one that
  // `startShutterPlan` begins.
  EXPECT_THAT(closingsWithin(9s), ElementsAre(3, 8));

  for (const Command command : {Command::writeRegisterByte, Command::setFormat}) {
    camera->inject({.command = command});
    // Freezing beforehand shows that a failed switch also lifts a freeze that the host had set.
    client.setFrozenImage(true);
    EXPECT_FALSE(switchTo(true));
    EXPECT_TRUE(runUntil([&] { return isIdle(); }, 2s));
  }
}

class Automation : public Shutter {
 protected:
  Automation() {
    automation->listenGainswitchStart([this] { host->note("start "); }, [this] { host->note("end "); });
  }

  // Compares the whole history, not just the newest event, so an extra or repeated event makes it
  // time out. Events add up over a test, hence the growing strings.
  bool hears(const std::string& events, Duration within) {
    return runUntil([&] { return host->heard.get().events == events; }, within);
  }

  /// Skips the warm-up and fires after ten frames.
  void hurry() {
    settle();
    client.setEnableAutoGain(true);
    automation->setGainSwitchStartFrameCount(125);
    automation->autoGainAutoSwitch().setMaxOpenCount(10);
  }
};

TEST_F(Automation, AHotSceneSwitchesToLowGainAndBackWithRightTemperatures) {
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({25}).fill({78, 56, 100, 80}, {300}));
  settle();
  client.setEnableAutoGain(true);
  const int framesBefore = host->heard.get().frames;
  ASSERT_TRUE(hears("start ", 11s));
  settle();
  // Equality rather than a bound: a trigger one frame early or late, counted from enabling the
  // automation, fails.
  EXPECT_EQ(host->heard.get().frames - framesBefore, 124 + 125);
  ASSERT_TRUE(hears("start end ", 10s));
  EXPECT_NEAR(measure(), 300, 2);
  EXPECT_FALSE(TQClient::gainStatus());

  show(sim::Scene({100}));
  ASSERT_TRUE(hears("start end start end ", 40s));
  EXPECT_NEAR(measure(), 100, 0.5);
  EXPECT_EQ(camera->sensor().gain(), sim::Gain::high);
}

TEST_F(Automation, AFailedSwitchEndsAndUnfreezesAndAStopIsNotUndone) {
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({200}));
  camera->inject({.command = Command::setFormat});
  hurry();
  ASSERT_TRUE(hears("start end ", 5s));
  EXPECT_TRUE(isIdle());

  ASSERT_TRUE(stop());
  // The status is shared by the class and outlives the stream. Setting it to high makes the hot
  // scene call for a switch again after the restart.
  TQClient::setGainStatus(true);
  ASSERT_TRUE(start());
  // These listeners replace those of the constructor, and the new start listener notes nothing, so
  // the second switch adds just one "end " to the history.
  automation->listenGainswitchStart([this] { client.stopStream(nullptr); }, [this] { host->note("end "); });
  hurry();
  ASSERT_TRUE(hears("start end end ", 5s));
  EXPECT_TRUE(isIdle());
  EXPECT_FALSE(camera->isStreaming());
}

TEST_F(Automation, ASwitchWhoseCyclesAreRefusedEndsAndUnfreezes) {
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({200}));
  hurry();
  ASSERT_TRUE(hears("start ", 1s));
  // Set in the middle of the switch, this makes the camera service refuse the cycles that the
  // switch still needs.
  automation->setIsFireProjecting(true);
  ASSERT_TRUE(hears("start end ", 2s));
  EXPECT_TRUE(isIdle());
  nextFrame();
}

TEST_F(Automation, TheSwitchNeedsAnUnbrokenRunOfFramesBeyondItsShareAndThenHoldsOff) {
  const auto frameWith = [](int coolPixels) {
    // Samples hold kelvins times 16: 200 degrees become 7568 and 100 degrees 5968. Of the 100
    // pixels, `coolPixels` lie below the limit of 110.
    std::vector<std::uint16_t> map(100, (200 + 273) * 16);
    std::fill_n(map.begin(), coolPixels, (100 + 273) * 16);
    return map;
  };
  KWTempAutoSwitch decision;
  TQClient::setGainStatus(false);
  decision.setMaxTemp(110);
  decision.setMaxPixelPercent(0.95F);
  decision.setMaxOpenCount(2);
  decision.setMaxCloseCount(1);
  std::string states;
  // In low gain the cool share counts. 96 of 100 exceeds 0.95, but 95 does not and breaks the run,
  // so the decision turns on at the second 96 in a row. It stays on for two more frames, and the
  // last 96 alone is too short a run.
  for (const int coolPixels : {96, 95, 96, 96, 0, 0, 0, 96}) {
    decision.updateTempInfo(frameWith(coolPixels), 100);
    states += decision.switchOn() ? '1' : '0';
  }
  EXPECT_EQ(states, "00011100");
  // A pixel count of 0 gives no share to judge, so the frame is not counted although its map is
  // cool throughout.
  decision.updateTempInfo(frameWith(100), 0);
  EXPECT_EQ(decision.checkFrameCount(), 0);
}

TEST_F(Automation, TheSunClosesTheShutterUntilResetAndAHotMugDoesNot) {
  client.setEnableFireProtect(true);
  ASSERT_TRUE(startAndCycle());
  show(sim::room().fillDisc({128, 96}, 12, {95}).fillDisc({60, 150}, 8, {400}));
  EXPECT_FALSE(hears("burn ", 2100ms));

  show(sim::room().fillDisc({150, 100}, 7, sim::kSun));
  ASSERT_TRUE(hears("burn ", 1100ms));
  // A cycle would end by opening the shutter, so it is refused while the protection holds.
  EXPECT_FALSE(shutterCycle());
  MainLoop::runFor(1100ms);
  EXPECT_FALSE(camera->sensor().isShutterOpen());

  // The sun has to leave the scene before the reset, or the protection would trip again and add a
  // second "burn ".
  show(sim::Scene({42}));
  client.resetFireProjecting();
  EXPECT_NEAR(measure(), 42, 0.5);
  EXPECT_EQ(host->heard.get().events, "burn ");
}

}  // namespace
}  // namespace talov7::test
