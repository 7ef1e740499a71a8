/*
 * Takes the client's stream through its life as a host sees it: starting, measuring, stopping,
 * failing, sleeping in the background and giving access to registers. The `Stream` tests each
 * follow one such path. `Interrupted` crosses activities with interruptions: it begins an
 * activity, cuts into it at a chosen fraction of its length, then demands a working start, a cycle
 * and a correct temperature. Since `TQClient` keeps its stream and gain status per class, the
 * tests check that status beside the simulated camera's own.
 */
#include "client/fixture.hpp"
#include "talov7/camera/errors.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::test {
namespace {

using sim::Command;
using testing::ElementsAre;
using testing::MatchesRegex;
using Stream = ClientTest;

TEST_F(Stream, ReadsTheRoomsTargetsAndStopsCleanly) {
  ASSERT_TRUE(startAndCycle());
  for (const sim::Target& target : sim::roomTargets()) {
    EXPECT_NEAR(measure(target.area), target.celsius, 0.5) << target.name;
  }
  ASSERT_TRUE(stop());
  // All three must be false: the client's two flags and the camera's own view of the session. The
  // device stays connected, as a stop ends the session and not the connection.
  EXPECT_FALSE(TQClient::isStreaming() || TQClient::isSessionOpened() || camera->isSessionOpen());
  EXPECT_TRUE(TQClient::isDeviceConnect());
}

// The stop logs from inside the block that it hands to the camera queue, yet under its own name; and the
// file is named from the project's root, whatever directory the library was built in.
TEST_F(Stream, TheStopsLogLineNamesItsFunctionAndNoBuildDirectory) {
  struct Recorder : KWLogger {
    void logMessage(const KWLogMessage& message) override {
      // The stop writes this line on success too, so the prefix alone doesn't tell of a failure.
      if (message.message().starts_with("stopStream error")) {
        lines.with([&](std::vector<std::string>& all) {
          all.push_back(message.file() + " " +
                        KWDefaultLogFormatter([](auto) { return "-"; }).formatLogMessage(message));
        });
      }
    }
    std::string loggerName() const override { return "recorder"; }
    // Guarded because the logger may deliver messages on another thread than the one that reads
    // them.
    Guarded<std::vector<std::string>> lines;
  };
  const auto recorder = std::make_shared<Recorder>();
  WKLog::addLogger(recorder, KWLogLevel::all);
  ASSERT_TRUE(start());
  ASSERT_TRUE(stop());
  // Flushing comes before the removal, so that the line has reached the recorder by the time it is
  // read.
  WKLog::sharedInstance().flush();
  WKLog::removeLogger(recorder);
  EXPECT_THAT(recorder->lines.get(),
              ElementsAre(MatchesRegex(
                  R"(src/client/stream\.cpp - \[INFO\] .* <stopStream:[0-9]+> stopStream error = .*)")));
}

TEST_F(Stream, EmissivityAndPictureLevelsHoldAcrossAGainSwitch) {
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({80, 0.95F}));
  // The scene radiates with an emissivity of 0.95, which the client doesn't know yet, so 80
  // degrees read too low until the next line sets it.
  EXPECT_LT(measure(), 78.5);
  client.setV_emissivity(0.95F);
  EXPECT_NEAR(measure(), 80, 1);

  client.setV_brightness(255);
  // Values outside 0 to 255 are ignored, not clamped: the contrast stays at 128 after -1, where
  // clamping would give 0.
  client.setV_brightness(256);
  client.setV_contrast(-1);
  EXPECT_EQ(client.v_contrast(), 128);
  ASSERT_TRUE(outcomeOf([&](auto done) {
    client.cameraSetGainMode(false, [this, done](bool ok, const auto& error) {
      // The completion runs on the camera queue, so a host must not touch its views from it
      // directly.
      EXPECT_TRUE(client.cameraQueue().isCurrent());
      done(ok, error);
    });
  }));
  ASSERT_TRUE(shutterCycle());
  EXPECT_EQ(camera->sensor().gain(), sim::Gain::low);
  EXPECT_NEAR(measure(), 80, 1);
  // Sampled while the brightness of 255 is still set, after the switch and the cycle. The same
  // pixel at 128 must be more than 20 levels darker, which shows that the setting survived both.
  const int bright = nextFrame().image.pixel(90, 120).red;
  client.setV_brightness(128);
  EXPECT_GT(bright, nextFrame().image.pixel(90, 120).red + 20);
}

TEST_F(Stream, AHostsOwnConfigurationServesOnlyItsGain) {
  // The path is checked before the file there is overwritten. It names the high-gain file, so low
  // gain falls back to the bundled configuration.
  ASSERT_EQ(client.ispJsonFullPath(), sandbox::caches() / "isp_H.json");
  ASSERT_TRUE(files::replace(client.ispJsonFullPath(), bytesOf(std::string("{}"))));
  client.setISPGainMode(true);
  EXPECT_EQ(TQISPClient::ispClient().ispConfiger().json_path, client.ispJsonFullPath());
  client.setISPGainMode(false);
  EXPECT_THAT(TQISPClient::ispClient().ispConfiger().json_path.string(),
              testing::EndsWith("TQBundle.bundle/json/isp_L.json"));
}

TEST_F(Stream, EveryFailedStepOfAStartIsReportedAndTheNextStartWorks) {
  // The bundle identifier set here comes back below as the domain of the camera's errors.
  app::setInfo({.bundleIdentifier = "org.example.host"});
  camera->unplug();
  ConsoleCapture console;
  EXPECT_EQ(start().code(), QVCameraErrorCode::noAccessory);
  EXPECT_THAT(console.take(), testing::HasSubstr("openSession(error)\n"));
  resetConsole();
  camera->plugIn();

  // Each start has to get past the steps that failed before it in order to reach its own fault, so
  // the loop also shows that a failed start leaves nothing behind. The injected status 130 arrives
  // unchanged as the error code.
  for (const Command command : {Command::writeRegisterByte, Command::setFormat, Command::controlStream}) {
    camera->inject({.command = command, .status = 130});
    const Outcome outcome = start();
    EXPECT_FALSE(outcome.success || TQClient::isStreaming());
    ASSERT_EQ(outcome.code(), 130);
    EXPECT_EQ(outcome.error->domain, "org.example.host");
  }
  ASSERT_TRUE(startAndCycle());
  // Repeated without a stop in between: starting a stream that already runs succeeds as well.
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({42}));
  EXPECT_NEAR(measure(), 42, 0.5);
}

TEST_F(Stream, PassesOnTheCamerasEventsAndSleepsInTheBackground) {
  app::setInfo({.backgroundModes = {"camera"}});
  ASSERT_TRUE(startAndCycle());
  app::enterBackground();
  // Lets frames already on their way arrive, or they would be counted in the second of silence
  // below.
  settle();
  const int raw = host->heard.get().rawFrames;
  MainLoop::runFor(1s);
  EXPECT_EQ(host->heard.get().rawFrames, raw);
  EXPECT_TRUE(shutterCycle()) << "the offset calibration gets its frames in the background too";
  app::enterForeground();
  nextFrame();

  camera->unplug();
  camera->plugIn();
  settle();
  EXPECT_EQ(host->heard.get().events, "background foreground disconnect connect ");
  EXPECT_EQ(client.sn(), std::nullopt);
}

TEST_F(Stream, RegistersAreReadAroundTheStreamAndOnlySingleOnesWrittenThroughIt) {
  ASSERT_TRUE(start());
  std::uint8_t byte = 7;
  std::optional<Error> error;
  EXPECT_TRUE(client.setVendorRegisterByByte(400, 9, nullptr));
  // Refused for the kind of call, not its length: even one byte may not go through the block write
  // during a stream.
  EXPECT_FALSE(client.setVendorRegisters(400, Data(&byte, 1), &error));
  EXPECT_EQ(error->code, QVCameraErrorCode::refusedWhileStreaming);
  EXPECT_EQ(ooc_write(400, &byte, 1), -1);
  // Reading 9 proves two things: the single write took effect, and neither refused attempt to
  // write 7 did.
  EXPECT_EQ(client.getVendorRegisters(400, 1, &error)->text(), "\x09");
  EXPECT_EQ(client.getVendorRegisters(400, 129, &error), std::nullopt);
  EXPECT_EQ(error->code, QVCameraErrorCode::dataTooLong);
  // Reading interrupts the stream and resumes it; a further frame shows that it really runs again.
  nextFrame();
}

TEST_F(Stream, ACycleOrCalibrationOnAStreamThatSendsNothingFailsInTime) {
  ASSERT_TRUE(start());
  camera->unplug();
  camera->plugIn();
  // This starts the stream without bringing the sensor up.
  ASSERT_TRUE(client.getVendorRegisters(400, 1, nullptr) && TQClient::isStreaming());
  settle();
  EXPECT_FALSE(shutterCycle());
  EXPECT_TRUE(camera->sensor().isShutterOpen());
  // The calibration gives up with its own error code instead of waiting for frames that never
  // come.
  EXPECT_EQ(outcomeOf([&](auto done) { client.rmvcCalibration(done); }).code(), kCalibrationNotMeasured);
  EXPECT_TRUE(startAndCycle());
}

enum class Activity { start, shutterCycle, gainSwitch, calibration };
enum class Interruption { stop, unplug, background, restart };

class Interrupted : public ClientTest,
                    public testing::WithParamInterface<std::tuple<Activity, Interruption>> {
 protected:
  /// Begins the activity and gives how long it takes when left alone.
  Duration begin(const Task& completion) {
    // Accepts whatever arguments the different callbacks bring, and moves to the main queue, so
    // that the test's plain counter is touched on one thread.
    const auto done = [completion](auto...) { Queue::main().async(completion); };
    switch (std::get<Activity>(GetParam())) {
      case Activity::start:
        client.startStream(done);
        return 200ms;
      case Activity::shutterCycle:
        Queue::global().async([this, done] { cameraService->openShutter(done, nullptr); });
        return 1400ms;
      case Activity::gainSwitch:
        cameraService->switchISPGain(!TQClient::gainStatus(), done, nullptr);
        return 2200ms;
      case Activity::calibration:
        client.secondCalibrationWithDoubleLowPoint(42, done);
        return 700ms;
    }
    return {};
  }

  void interrupt() {
    switch (std::get<Interruption>(GetParam())) {
      case Interruption::stop:
        EXPECT_TRUE(stop());
        break;
      case Interruption::unplug:
        camera->unplug();
        camera->plugIn();
        break;
      case Interruption::background:
        app::enterBackground();
        MainLoop::runFor(20ms);
        app::enterForeground();
        break;
      // Nothing to do here, because the start that follows in the test is itself the interruption.
      case Interruption::restart:
        break;
    }
  }
};

TEST_P(Interrupted, AtAnyPointNeverHangsAndTheNextStartAndCycleGiveRightTemperatures) {
  camera->sensor().setScene(sim::Scene({42}));
  ASSERT_TRUE(start());
  for (const double fraction : {0.0, 0.015, 0.05, 0.3, 0.45, 0.8}) {
    SCOPED_TRACE(fraction);
    // Shared ownership, since a completion that comes late may run after this pass of the loop has
    // ended.
    const auto completions = std::make_shared<int>(0);
    const Duration length = begin([completions] { ++*completions; });
    // The extra nanosecond keeps the time to run above zero at fraction 0.0.
    MainLoop::runFor(durationFromSeconds(toSeconds(length) * fraction) + 1ns);
    interrupt();
    // Offsets from before the interruption would be wrong at another focal-plane temperature.
    camera->sensor().setFocalPlaneCelsius(20 + 25 * fraction);

    ASSERT_TRUE(start());
    // What is left of a gain switch runs a cycle of its own.
    ASSERT_TRUE(runUntil([&] { return *completions > 0; }, 5s));
    // A plan left running could start a cycle of its own, and the one asked for next would then be
    // refused.
    client.stopShutterPlan();
    ASSERT_TRUE(shutterCycle());
    EXPECT_NEAR(measure(), 42, TQClient::gainStatus() ? 0.5 : 2);
    // Checked after the cycle and the measurement, so that a second, belated completion is caught
    // too.
    EXPECT_EQ(*completions, 1);
    EXPECT_FALSE(cameraService->gainSwitching());
  }
}

// Four activities by four interruptions make 16 cases, each cut at six fractions.
INSTANTIATE_TEST_SUITE_P(Stream, Interrupted,
                         testing::Combine(testing::Values(Activity::start, Activity::shutterCycle,
                                                          Activity::gainSwitch, Activity::calibration),
                                          testing::Values(Interruption::stop, Interruption::unplug,
                                                          Interruption::background, Interruption::restart)));

}  // namespace
}  // namespace talov7::test
