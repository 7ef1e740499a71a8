/*
 * Checks, against a simulated camera, what a calibration changes in the readings, in the camera's
 * flash and in the tables that the host keeps. The helpers show a uniform scene, start one
 * calibration and wait for its outcome, while whole snapshots of the flash reveal stray writes as
 * well as missing ones. A two-point calibration has a fixed order: the low point is measured first
 * and leaves the flash alone, then the high point writes both tables. Restarts with and without
 * the host's folders tell cached tables from those in the camera. Other tests make a file, a
 * command or a flash access fail and check what is reported and what stays.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "client/fixture.hpp"
#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "talov7/camera/errors.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::test {
namespace {

using sim::Command;

struct Range {
  std::size_t address;
  std::size_t length;
};

class Calibration : public ClientTest {
 protected:
  // The reference temperature and the scene are the same here, so the camera really sees what the
  // client is told. A test that needs them to differ has to call the client itself.
  Outcome lowPoint(float celsius) {
    show(sim::Scene({celsius}));
    return outcomeOf([&](auto done) { client.secondCalibrationWithDoubleLowPoint(celsius, done); });
  }

  Outcome highPoint(float celsius) {
    show(sim::Scene({celsius}));
    return outcomeOf([&](auto done) { client.secondCalibrationWithDoubleHighPointTemp(celsius, done); });
  }

  Outcome housingPattern() {
    show(sim::Scene({30}));
    return outcomeOf([&](auto done) { client.rmvcCalibration(done); });
  }

  Outcome clear() {
    return outcomeOf([&](auto done) { client.clearCalibrationDataWithCompletion(done); });
  }

  /// The spread of the temperatures of a uniform scene, in K.
  float unevenness() {
    // Every pixel sees the same 45 °C, so whatever spread remains between the hottest and the
    // coldest one comes from the camera and its correction.
    show(sim::Scene({45}));
    MainLoop::runFor(1s);
    const auto all = client.getRectTempWithImageStartPoint({0, 0}, {255, 191}, 256, 192,
                                                           nextFrame().originalTemp.samples());
    return *all->maxTemp - *all->minTemp;
  }

  /// Restarts with nothing but what the camera itself holds, as another host would.
  bool startAsAnotherHost() {
    // The stream has to end before the folders go, and the next start then finds no local tables
    // and depends on what the flash holds.
    if (!stop()) return false;
    for (const char* folder : {"flash_data", "isp_cal"}) files::remove(sandbox::documents() / folder);
    return startAndCycle();
  }

  Data wholeFlash() { return camera->flash().read(0, camera->flash().size()); }

  /// Whether the flash differs from `before` in each of the ranges and nowhere else.
  testing::AssertionResult changedJust(const Data& before, const std::vector<Range>& ranges) {
    // Starts as a copy of the old flash and takes over the new bytes of each allowed range, so the
    // final comparison fails only for a change outside them. An empty list of ranges therefore
    // demands that the flash is identical. One differing byte is enough for a range to count as
    // changed.
    std::string expected(before.text());
    const Data now = wholeFlash();
    for (const auto& [address, length] : ranges) {
      if (now.text().substr(address, length) == before.text().substr(address, length)) {
        return testing::AssertionFailure() << "unchanged at " << address;
      }
      expected.replace(address, length, now.text().substr(address, length));
    }
    return now.text() == expected ? testing::AssertionSuccess()
                                  : testing::AssertionFailure() << "other bytes changed";
  }
};

class CalibrationInGain : public Calibration, public testing::WithParamInterface<bool> {
 protected:
  // The gain is chosen before any test body starts the stream. The members below are already
  // initialised when this body runs, so it can use high.
  CalibrationInGain() { TQClient::setGainStatus(high); }

  // Has to stay above tolerance, since members are initialised in the order of their declaration
  // and tolerance reads this one.
  const bool high = GetParam();
  const float tolerance = high ? 0.5F : 2.0F;
};

TEST_P(CalibrationInGain, TwoPointsRepairADriftedCameraAndClearingRestoresTheFactorys) {
  const Data factory = wholeFlash();
  // Lies between the two reference points of its gain, 25 and 110 °C or 25 and 350 °C, so the
  // check tests the correction away from the points that it was fitted to.
  const float between = high ? 70 : 200;
  camera->sensor().age({.gain = 0.94, .biasKelvin = -1.5});
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({between}));
  const float drifted = measure();
  // Proves that the ageing is large enough to matter: the error must exceed 1 K in high gain and 4
  // K in low gain, twice what is accepted after the repair.
  ASSERT_GT(std::abs(drifted - between), 2 * tolerance);

  ASSERT_TRUE(lowPoint(25));
  // The low point alone must not reach the flash; only the high point completes the pair, and then
  // both 2402-byte tables of the current gain change together.
  EXPECT_TRUE(changedJust(factory, {}));
  ASSERT_TRUE(highPoint(high ? 110 : 350));
  EXPECT_TRUE(changedJust(factory, {{high ? 0xD8000U : 0xD1000U, 2402}, {high ? 0xD9000U : 0xD2000U, 2402}}));
  show(sim::Scene({between}));
  EXPECT_NEAR(measure(), between, tolerance);
  // The new tables that this host keeps pass the checks of its next start.
  ASSERT_TRUE(stop() && startAndCycle());
  show(sim::Scene({between}));
  EXPECT_NEAR(measure(), between, tolerance);
  // The local folders are gone now, so a good reading can only come from the tables written to the
  // camera. The scene is still the one shown before the restart.
  ASSERT_TRUE(startAsAnotherHost());
  EXPECT_NEAR(measure(), between, tolerance);
  EXPECT_THAT(host->heard.get().rejectedTables, testing::ElementsAre());

  ASSERT_TRUE(clear());
  EXPECT_TRUE(changedJust(factory, {}));
  ASSERT_TRUE(shutterCycle());
  // Clearing brings back the factory's tables but not a young sensor, so the reading returns to
  // the drifted value and not to the true one.
  EXPECT_NEAR(measure(), drifted, 0.3);
}

TEST_P(CalibrationInGain, TheHousingPatternIsMeasuredAnewAndKeptInTheCamera) {
  const Data factory = wholeFlash();
  camera->sensor().age({.housingKelvin = 4});
  ASSERT_TRUE(startAndCycle());
  ASSERT_GT(unevenness(), 2);
  ASSERT_TRUE(housingPattern());
  // The pattern takes 98304 bytes, which is 256 x 192 values of two bytes, and only the area of
  // the current gain may change.
  EXPECT_TRUE(changedJust(factory, {{high ? 0xF7000U : 0xDF000U, 98304}}));
  ASSERT_TRUE(stop() && startAndCycle());
  EXPECT_LT(unevenness(), high ? 0.6 : 1.2);
  ASSERT_TRUE(startAsAnotherHost());
  EXPECT_LT(unevenness(), high ? 0.6 : 1.2);
  EXPECT_THAT(host->heard.get().rejectedTables, testing::ElementsAre());
}

INSTANTIATE_TEST_SUITE_P(HighAndLow, CalibrationInGain, testing::Values(true, false));

TEST_F(Calibration, WithoutAStreamOrAUsableMeasurementNothingIsWritten) {
  const Error notStreaming = {"Calibration Error", -100, {{"info", "sensor is not streaming"}}};
  // All four operations run, from left to right, before the loop looks at the first outcome, and
  // none of them has a stream.
  for (const Outcome& outcome : {lowPoint(20), highPoint(80), housingPattern(), clear()}) {
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.error, notStreaming);
  }
  ASSERT_TRUE(startAndCycle());
  EXPECT_EQ(highPoint(80).code(), kCalibrationNotMeasured);
  ASSERT_TRUE(lowPoint(40));
  // The low point before it succeeded at 40 °C, so this one fails because its reference is not
  // higher. Two equal references would leave no temperature difference to derive a gain from.
  EXPECT_EQ(highPoint(40).code(), kCalibrationNotMeasured);
  EXPECT_EQ(camera->commandCount(Command::flashErase), 0U);
}

// Each cause of a failed point reads differently, and those that need no frame fail before taking one.
TEST_F(Calibration, AFailedPointSaysWhyInItsDescription) {
  ASSERT_TRUE(startAndCycle());
  ConsoleCapture console;
  const auto described = [&](const Outcome& outcome) {
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.code(), kCalibrationNotMeasured);
    return outcome.error ? outcome.error->localizedDescription() : std::string();
  };
  // Taking the console's text also empties it, so each call counts only the lines printed since
  // the call before.
  const auto framesTaken = [&] {
    const std::string text = console.take();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("second calibration continue", at)) != std::string::npos; ++at)
      ++count;
    return count;
  };
  struct Case {
    const char* step;
    // Kept as a function so that the point is measured inside the loop, after the console has been
    // emptied, and not while the table is being built.
    std::function<Outcome()> point;
    const char* cause;
    bool takesFrames;
  };
  // The order matters: the first three low points must be refused for the high point at 80 °C to
  // find none. The infinite high point has no low point either, yet its description names the
  // reference temperature, so that check comes first.
  const Case cases[] = {
      {"not a number", [&] { return lowPoint(NAN); }, "reference temperature nan °C is not a finite number",
       false},
      {"below absolute zero", [&] { return lowPoint(-500); }, "-500.00 °C lies below absolute zero", false},
      {"beyond the gain", [&] { return lowPoint(5000); }, "5000.00 °C lies outside the gain's range", false},
      {"high point after a refused low one", [&] { return highPoint(80); }, "no low point has been measured",
       false},
      {"an infinite high point", [&] { return highPoint(INFINITY); },
       "high point's reference temperature inf", false},
  };
  std::vector<std::string> descriptions;
  for (const Case& c : cases) {
    framesTaken();
    const std::string description = described(c.point());
    EXPECT_THAT(description, testing::HasSubstr(c.cause)) << c.step;
    EXPECT_THAT(description, testing::StartsWith("Calibration Error (error -101): ")) << c.step;
    EXPECT_EQ(framesTaken(), 0U) << c.step << ": fails before any frame";
    descriptions.push_back(description);
  }
  ASSERT_TRUE(lowPoint(40));
  descriptions.push_back(described(highPoint(40)));
  EXPECT_THAT(descriptions.back(), testing::HasSubstr("high point's reference temperature is not above"));
  ASSERT_TRUE(lowPoint(40));
  // Calls the client directly because highPoint() would change the scene. The camera goes on
  // seeing 40 °C while the client is told 80 °C, which is how a user who forgot to swap the black
  // body would appear.
  const std::string sameScene =
      described(outcomeOf([&](auto done) { client.secondCalibrationWithDoubleHighPointTemp(80, done); }));
  EXPECT_THAT(sameScene, testing::HasSubstr("show the camera a colder black body")) << "the scene stayed";
  descriptions.push_back(sameScene);
  // The last count was taken in the loop, so these 60 lines belong to the four calls after it, two
  // low points and two high points.
  EXPECT_EQ(framesTaken(), 4U * 15);
  // Sorting puts equal descriptions side by side, and std::unique returns the end only if it found
  // no such pair.
  std::sort(descriptions.begin(), descriptions.end());
  EXPECT_EQ(std::unique(descriptions.begin(), descriptions.end()), descriptions.end());
  EXPECT_EQ(camera->commandCount(Command::flashErase), 0U);
}

TEST_F(Calibration, AStopDuringTheMeasurementFailsIt) {
  for (const bool high : {false, true}) {
    ASSERT_TRUE(startAndCycle());
    ASSERT_TRUE(lowPoint(20));
    // Showing the scene uses up the first 300 ms of the 500, so the stop falls about 200 ms into
    // the measurement itself.
    Queue::main().after(500ms, [&] { client.stopStream(nullptr); });
    const Outcome stopped = high ? highPoint(90) : lowPoint(20);
    EXPECT_EQ(stopped.code(), kCalibrationNotMeasured);
    ASSERT_TRUE(stopped.error);
    EXPECT_THAT(stopped.error->localizedDescription(), testing::HasSubstr("frames stopped"));
  }
  EXPECT_EQ(camera->commandCount(Command::flashErase), 0U);
}

// A calibration whose folder cannot be made names each table by the place that it would have.
TEST_F(Calibration, ATableWithoutAFolderIsToldWithItsPlace) {
  ASSERT_TRUE(startAndCycle());
  ASSERT_TRUE(lowPoint(25));
  // The path is read while the folder still exists. A one-byte file then takes the folder's name,
  // which makes creating the folder fail with "Not a directory".
  const Path place = TQISPClient::ispClient().ktDataBinPath().value();
  const Path folders = sandbox::documents() / "isp_cal";
  files::remove(folders);
  ASSERT_TRUE(files::replace(folders, std::vector<std::uint8_t>{1}));
  ConsoleCapture console;
  const Outcome high = highPoint(110);
  files::remove(folders);
  EXPECT_EQ(high.code(), kCalibrationNotSaved);
  EXPECT_THAT(console.take(),
              testing::HasSubstr("calibration table new_kt_data.bin (" + place.string() +
                                 ") cannot be saved: its folder cannot be made: Not a directory"));
}

// A two-point calibration that cannot save its tables fails and says why, and the camera reads as before, now
// and after a restart. The housing pattern's home is the flash: its cache failing is only told.
TEST_F(Calibration, OneWhoseFileCannotBeSavedFailsAndChangesNothing) {
  const Data factory = wholeFlash();
  camera->sensor().age({.gain = 0.94, .biasKelvin = -1.5, .housingKelvin = 4});
  ASSERT_TRUE(startAndCycle());
  show(sim::Scene({70}));
  const float drifted = measure();
  ASSERT_TRUE(lowPoint(25));
  Outcome high;
  {
    // The fault lives only in this block, so that the readings and the restart further down work
    // with files that can be saved again.
    const FileFault fault(1);
    high = highPoint(110);
    EXPECT_TRUE(fault.struck());
  }
  EXPECT_FALSE(high);
  EXPECT_EQ(high.code(), kCalibrationNotSaved);
  EXPECT_THAT(high.error->userInfo.at(Error::kDescriptionKey),
              testing::MatchesRegex("new_.t_data.bin cannot be saved: Input/output error"));
  show(sim::Scene({70}));
  EXPECT_NEAR(measure(), drifted, 0.3);
  EXPECT_TRUE(changedJust(factory, {}));
  {
    const FileFault fault(1);
    EXPECT_TRUE(housingPattern());
    EXPECT_TRUE(fault.struck());
  }
  // Still compared with the factory's snapshot, so this also shows that the failed two-point
  // calibration left nothing behind in its own areas.
  EXPECT_TRUE(changedJust(factory, {{0xF7000U, 98304}}));
  EXPECT_LT(unevenness(), 0.6);
  ASSERT_TRUE(stop() && startAndCycle());
  show(sim::Scene({70}));
  EXPECT_NEAR(measure(), drifted, 0.3);
  EXPECT_LT(unevenness(), 0.6);
}

TEST_F(Calibration, AFailedRestartCompletesToo) {
  ASSERT_TRUE(startAndCycle());
  // Injected once the stream is running, so it strikes the restart that belongs to the housing
  // calibration and not the first start. The completion must still come, with the command's error.
  camera->inject({.command = Command::setFormat});
  const Outcome outcome = housingPattern();
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.code(), QVCameraErrorCode::commandFailed);
}

TEST_F(Calibration, TheOffsetCodeSearchSaysItsCodesWereRefusedWhileStreaming) {
  ASSERT_TRUE(startAndCycle());
  TQISPClient& isp = TQISPClient::ispClient();
  ConsoleCapture console;
  isp.oocCalibration();
  std::string printed;
  ASSERT_TRUE(runUntil(
      [&] {
        // This calibration reports only on the console. Each take empties the capture, so the
        // pieces are joined in case the message arrives in parts.
        printed += console.take();
        return printed.find("/oocCalibration] ") != std::string::npos;
      },
      5s));
  EXPECT_THAT(printed, testing::ContainsRegex("librozid error .calibrations.cpp:[0-9]+/oocCalibration. the "
                                              "sensor took no offset code: the register access refused "
                                              "to write it\n"));
  EXPECT_FALSE(files::size(isp.oocDataBinPath().value()));
  // It has let go of the calibration queue and of the frames.
  EXPECT_TRUE(lowPoint(25));
}

TEST_F(Calibration, OemDataKeepsToItsAreaAcrossManyWrites) {
  // Lies below the OEM area, which begins at 0x7FB000, and is written before the snapshot, so a
  // rewrite that lost it would count as a change elsewhere.
  camera->flash().write(0x7F0010, bytesOf(std::string("neighbour")));
  const Data factory = wholeFlash();
  std::optional<Error> error;
  for (const std::string& text : {std::string(20480, 'a'), std::string("sixteen bytes ok")}) {
    client.oemFlashWrite(Data::copyOf(text), &error);
    EXPECT_EQ(error, std::nullopt);
  }
  // The second text replaced just the first 16 bytes, so two of the earlier 20480 letters follow
  // it: a short write keeps the rest of the area.
  EXPECT_EQ(client.oemFlashRead(&error, 18)->text(), "sixteen bytes okaa");

  client.oemFlashWrite(Data::copyOf(std::string(20481, 'b')), &error);
  EXPECT_EQ(error->code, QVCameraErrorCode::illegalParameters);
  ASSERT_TRUE(start());
  client.oemFlashWrite(Data::copyOf(std::string("streaming")), &error);
  EXPECT_TRUE(error && camera->isStreaming());
  // The two accepted writes cost two erases each. The one that is a byte too long and the one
  // during the stream must be refused before any erase.
  EXPECT_EQ(camera->commandCount(Command::flashErase), 4U);
  EXPECT_TRUE(changedJust(factory, {{0x7FB000, 20480}}));
}

enum class WriteBack { highPoint, housingPattern, clearing, oem };

class FailingFlash : public Calibration, public testing::WithParamInterface<std::tuple<WriteBack, Command>> {
 protected:
  Outcome run() {
    switch (writeBack) {
      case WriteBack::highPoint:
        EXPECT_TRUE(lowPoint(20));
        return highPoint(90);
      case WriteBack::housingPattern:
        return housingPattern();
      case WriteBack::clearing:
        return clear();
      case WriteBack::oem:
        break;
    }
    std::optional<Error> error;
    client.oemFlashWrite(Data::copyOf(std::string("the host's own")), &error);
    return {!error, error};
  }

  /// How many commands of the kind the rewrite sends: 128 bytes a read or write, 32 KB an erase.
  std::size_t occurrences() const {
    const std::size_t blocks = writeBack == WriteBack::housingPattern ? 5 : 2;
    if (command == Command::flashErase) return blocks;
    const bool readsFactoryCopies = writeBack == WriteBack::clearing && command == Command::flashRead;
    return blocks * 256 + (readsFactoryCopies ? 19 + 19 + 128 + 1 : 0);
  }

  const WriteBack writeBack = std::get<0>(GetParam());
  const Command command = std::get<1>(GetParam());
};

TEST_P(FailingFlash, IsReportedAndLeavesTheFlashAndTheCacheAsTheyWere) {
  camera->flash().write(0xD8000, bytesOf(std::string(2, '\0')));  // Something for the clearing to restore.
  camera->flash().write(0x7F0000, bytesOf(std::string("neighbour")));
  // The OEM write is refused while streaming, so that case runs without a start.
  ASSERT_TRUE(writeBack == WriteBack::oem || startAndCycle());
  const Data before = wholeFlash();

  // Fails the first, a middle and the last command of the kind: for 512 reads these are numbers 0,
  // 256 and 511. With two erases the last two cases coincide.
  for (const std::size_t skip : {std::size_t{0}, occurrences() / 2, occurrences() - 1}) {
    SCOPED_TRACE(skip);
    const std::size_t erasesBefore = camera->commandCount(Command::flashErase);
    camera->takeCommands();
    camera->inject({.command = command, .skip = skip});

    const Outcome outcome = run();
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.code(),
              command == Command::flashRead ? kFlashReadErrorCode : QVCameraErrorCode::commandFailed);
    // Even when the very last read fails, no erase may have been sent: the rewrite has to hold all
    // the old contents before it destroys any.
    EXPECT_TRUE(command != Command::flashRead || camera->commandCount(Command::flashErase) == erasesBefore);
    EXPECT_TRUE(changedJust(before, {}));
    if (writeBack == WriteBack::oem) continue;

    EXPECT_TRUE(camera->isStreaming());
    for (const sim::ReceivedCommand& received : camera->takeCommands()) {
      EXPECT_FALSE(received.command == Command::flashRead && received.address() == 0x44000)
          << "the cache was cleared";
    }
  }
  // With the injected faults used up, the same operation succeeds, so the failures have left
  // nothing that blocks a new attempt.
  EXPECT_TRUE(run());
}

INSTANTIATE_TEST_SUITE_P(EveryWriteBack, FailingFlash,
                         testing::Combine(testing::Values(WriteBack::highPoint, WriteBack::housingPattern,
                                                          WriteBack::clearing, WriteBack::oem),
                                          testing::Values(Command::flashRead, Command::flashErase,
                                                          Command::flashWrite)));

}  // namespace
}  // namespace talov7::test
