// The calibration procedures, frame by frame, through the public client.

#include <cerrno>
#include <cstring>
#include <thread>

#include "harness/file_fault.hpp"
#include "isp/client_fixture.hpp"
#include "isp/core/calibration_tables.hpp"
#include "platform/guarded.hpp"
#include "talov7/isp/modules/all_modules.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/bundle.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

/// What the completions were given, in order.
struct Completions {
  std::vector<bool> successes;
  std::vector<Data> tables;

  // The callable keeps `this`, so the object must stay in place until the calibration queue has
  // called it. The label check holds the client to calling back on that queue.
  TQISPClient::Completion plain() {
    return [this](bool success) {
      EXPECT_EQ(Queue::currentLabel(), "com.calQueue.kw");
      successes.push_back(success);
    };
  }

  TQISPClient::TableCompletion table() {
    return [this](const Data& content) {
      successes.push_back(!content.empty());
      tables = {content};
    };
  }

  // Success is read from the gains alone. Both tables replace what was kept before, so a failure
  // leaves two empty entries where table() leaves one.
  TQISPClient::DriftCompletion drift() {
    return [this](const Data& kt, const Data& bt) {
      successes.push_back(!kt.empty());
      tables = {kt, bt};
    };
  }
};

class Calibration : public IspClientTest {
 protected:
  void SetUp() override { setUpIsp(); }

  static int shutterFrames() {
    return b_calibration_priv_handle.wait_shutter_frame_count +
           b_calibration_priv_handle.when_shutter_frame_count;
  }

  /// The raw level that the fixture's tables turn into this temperature.
  static int levelOf(double celsius) { return static_cast<int>(((celsius + 273.15) * 16 - 4000) * 2) + 4884; }

  /// The temperature in the middle once the temporal filter has settled.
  static double reading(int level) {
    // Samples are sixteenths of a kelvin. For levelOf(100) the level is 8824, the sample about
    // (8824 - 4884) / 2 + 4000 = 5970, and 5970 / 16 - 273.15 gives 99.98; such rounding is why
    // the tests allow 0.15. The last frame must have an answer, so no shutter calibration may be
    // running.
    return feed(flatFrame(level), 3)->temperatures.samples()[kCentre] / 16.0 - 273.15;
  }

  // Feeds a fixed number of frames whether or not the procedure ends, for tests that step in
  // halfway. Settling before each frame lets the queued work get ready for it.
  void step(const Data& frame, int count) {
    for (int i = 0; i < count; ++i) {
      settle();
      feed(frame);
    }
    settle();
  }

  void measure(int level) { EXPECT_EQ(feedCalibrations(flatFrame(level)), 15); }

  /// Unlike `settle`, it also makes what the completions wrote safe to read.
  void expectEndedWithoutFrames() { EXPECT_EQ(feedCalibrations(flatFrame(9000)), 0); }

  // Looks only into the folder of the user's own tables; the dead pixel and housing tables have
  // configured paths and are checked apart. The folder has to exist, as this overload of is_empty
  // throws otherwise.
  bool hasUserFiles() const { return !std::filesystem::is_empty(client.kDataBinPath()->parent_path()); }

  Completions done;
};

TEST_F(Calibration, TheShutterCalibrationWithholdsAnswersAndRemovesTheFixedPattern) {
  const Data shutter = frameOf([](int row, int column) { return 9000 + (row * 7 + column * 13) % 200; });
  client.bCalibration(done.plain());
  settle();
  EXPECT_TRUE(client.bCalibrating());
  EXPECT_EQ(feedCalibrations(shutter), shutterFrames());
  EXPECT_THAT(done.successes, ElementsAre(true));
  EXPECT_FALSE(client.bCalibrating());

  const Data level = Data::copyOf(Samples(kPixels, 4884));
  EXPECT_EQ(feed(shutter)->corrected, level);
  setUpIsp();
  EXPECT_EQ(feed(shutter)->corrected, level) << "from the saved file";

  client.bCalibration(nullptr);
  settle();
  EXPECT_FALSE(feed(shutter));
}

// A host that hands frames over without ever waiting holds driven time still: every frame comes at the moment
// that the calibration began, and it still takes all but the first of them.
TEST_F(Calibration, TheShutterCalibrationTakesFramesThatCameWhileTimeStoodStill) {
  client.bCalibration(done.plain());
  while (!client.bCalibrating()) std::this_thread::yield();
  int frames = 0;
  // The bound makes a calibration that never ends fail instead of hang: the loop then stops at
  // shutterFrames() + 2, which the check below refuses.
  for (; client.bCalibrating() && frames <= shutterFrames() + 1; ++frames) feed(flatFrame(9000));
  EXPECT_EQ(frames, shutterFrames() + 1);
  settle();
  EXPECT_THAT(done.successes, ElementsAre(true));
}

TEST_F(Calibration, UnlockingEndsOnlyAStartedShutterCalibrationAndLeavesNoTrace) {
  client.unlockCalibration();
  client.bCalibration(done.plain());
  settle();
  // No frame has been taken yet, so this unlock must change nothing: the calibration is still
  // running after the frames below.
  client.unlockCalibration();
  step(flatFrame(12000), shutterFrames() - 2);
  EXPECT_TRUE(client.bCalibrating());
  client.unlockCalibration();
  // Two frames were still to come. The unlock ends the cycle at the next one, hence 1 and not 2.
  EXPECT_EQ(feedCalibrations(flatFrame(12000)), 1);
  EXPECT_FALSE(files::exists(*client.bDataBinPath())) << "an interrupted cycle saves nothing";

  client.bCalibration(done.plain());
  EXPECT_EQ(feedCalibrations(flatFrame(9000)), shutterFrames());
  EXPECT_THAT(done.successes, ElementsAre(false, true));
  // The table holds the raw level turned over, 16383 - 9000 = 7383. Had frames of the interrupted
  // cycle been kept, their 16383 - 12000 = 4383 would have pulled the average down.
  EXPECT_EQ(imageIn(b_shutter_data), Samples(kPixels, 7383));
}

TEST_F(Calibration, GainsComeFromTwoScenesAndRevealADeadPixel) {
  // Counts fall from 12000 by the signal. The corner responds 1 percent more strongly, 1010 and
  // 3030 against 1000 and 3000, and the pixel at row 50, column 60 does not respond at all.
  const auto scene = [](int signal) {
    return frameOf([=](int row, int column) {
      if (row == 50 && column == 60) return 12000;
      return 12000 - (row == 0 && column == 0 ? signal * 101 / 100 : signal);
    });
  };
  // Nothing has been averaged yet, so this one fails without taking a frame, and the 16 frames
  // below all go to the low scene.
  client.kTempCalibrationCalculateWithComletion(done.table());
  client.kLowTempCalibrationWithComletion(done.plain());
  EXPECT_EQ(feedCalibrations(scene(1000)), 16);
  EXPECT_FALSE(hasUserFiles());
  client.kHighTempCalibrationWithComletion(done.plain());
  client.kTempCalibrationCalculateWithComletion(done.table());
  EXPECT_EQ(feedCalibrations(scene(3000)), 16);
  EXPECT_THAT(done.successes, ElementsAre(false, true, true, true));

  // The mean difference is just below 2000, and truncated.
  const Data gains = done.tables.at(0);
  // A gain is the mean difference over the pixel's own, with 32768 standing for 1. The dead pixel
  // adds nothing and the corner 20 too much, so the sum is 1980 short of 2000 per pixel and the
  // mean truncates to 1999. The corner gets 65503232 / 2020 = 32427, its neighbour 65503232 / 2000
  // = 32751.
  EXPECT_EQ(gains.samples()[0], 1999 * 32768 / 2020);
  EXPECT_EQ(gains.samples()[1], 1999 * 32768 / 2000);
  client.kTempCalibrationCalculateWithComletion(done.table());
  expectEndedWithoutFrames();
  EXPECT_FALSE(done.successes.back()) << "the averages are used up";
  EXPECT_EQ(files::read(*client.kDataBinPath()), gains);

  // One after the other: queued together, they may or may not share a frame.
  client.dpAutoCalibration(done.table());
  EXPECT_EQ(feedCalibrations(scene(1000)), 1);
  client.dpManualAutoCalibrationWithRow(1, 2, done.table());
  EXPECT_EQ(feedCalibrations(scene(1000)), 1);
  std::vector<std::uint8_t> bitmap(kPixels / 8, 0xFF);
  // A cleared bit marks a dead pixel, lowest bit first: column 60 is bit 60 % 8 = 4, so 0xFF
  // becomes 0xEF, and column 2 of row 1 clears bit 2, which gives 0xFB. The manual call adds its
  // pixel to the one found before it.
  bitmap[(50 * kWidth + 60) / 8] = 0xEF;
  bitmap[kWidth / 8] = 0xFB;
  EXPECT_EQ(done.tables.at(0), Data::copyOf(bitmap));

  std::string why;
  client.dpManualAutoCalibrationWithRow(192, 0, [&](const Data& table) {
    why = client.calibrationFailure();
    done.table()(table);
  });
  feedCalibrations(scene(1000));
  EXPECT_FALSE(done.successes.back());
  EXPECT_EQ(why, "the frame gave no table: this pixel is outside the image!") << "its cause, for the host";
  EXPECT_EQ(files::read(configer.dp_table_path), Data::copyOf(bitmap));
}

TEST_F(Calibration, AHighSceneThatIsNoWarmerLeavesTheGainsAlone) {
  // A sensor's counts fall as the scene warms.
  for (const int high : {9000, 10000}) {
    // 9000 equals the low scene, so the difference is 0; 10000 lies above it, so the difference
    // has the wrong sign. Neither can serve as the divisor of a gain. The averages run without a
    // completion, so `done` hears from the two calculations alone.
    client.kLowTempCalibrationWithComletion(nullptr);
    feedCalibrations(flatFrame(9000));
    client.kHighTempCalibrationWithComletion(nullptr);
    client.kTempCalibrationCalculateWithComletion(done.table());
    feedCalibrations(flatFrame(high));
  }
  EXPECT_THAT(done.successes, ElementsAre(false, false));
  EXPECT_FALSE(hasUserFiles());
  EXPECT_NEAR(reading(levelOf(100)), 100, 0.15);
}

TEST_F(Calibration, TheHousingPatternIsMeasuredOnOneFrame) {
  client.rmvcCalibration(done.table());
  EXPECT_EQ(feedCalibrations(frameOf([](int, int column) { return column < 40 ? 8900 : 9000; })), 1);
  const Data cover = done.tables.at(0);
  // The pattern is relative to the middle, which is therefore 0. The sample 108 places earlier
  // lies in the strip left of column 40, where the turned-over level is (16383 - 8900) - (16383 -
  // 9000) = 100 higher.
  EXPECT_EQ(cover.samples()[kCentre], 0);
  EXPECT_EQ(cover.samples()[kCentre - 108], 100);
  EXPECT_EQ(files::read(configer.cover_d_path), cover);
}

// The host hears of a refused table under the operation that met it: a set-up, or the calibration whose
// measurement went wrong.
TEST_F(Calibration, ARefusedTableIsToldUnderTheOperationThatMetIt) {
  Guarded<std::vector<std::string>> heard;
  client.setTableFaultHandler([&](const char* operation, const std::string& fileName, const Path&,
                                  const std::string&, const std::string& remedy) {
    heard.with([&](auto& all) { all.push_back(std::string(operation) + ": " + fileName + ": " + remedy); });
  });
  // A flat scene gives the same housing pattern everywhere, which no housing has.
  client.rmvcCalibration(done.table());
  feedCalibrations(flatFrame(9000));
  const std::string cover = configer.cover_d_path.filename();
  configer.nuc_t_path = scratchDirectory();
  EXPECT_FALSE(TQISPClient::initialWithConfiger(configer));
  // The handler refers to `heard`, which ends with this test, while the client lives on.
  client.setTableFaultHandler(nullptr);
  EXPECT_TRUE(done.tables.at(0).empty()) << "its completion gets no table";
  EXPECT_THAT(heard.get(),
              ElementsAre("rmvcCalibration: " + cover + ": not saved: the ISP keeps its previous table",
                          HasSubstr("initialWithConfiger: " + configer.nuc_t_path.filename().string())));
}

// Each table of the drift pair keeps a digest of one line, which earlier versions read. A pair that an
// earlier version set aside whole (".damaged" added, with digests of either form) comes back when its digests
// prove it intact, and stays aside otherwise.
TEST_F(Calibration, APairThatAnEarlierVersionSetAsideComesBackWhenItsDigestsProveIt) {
  // Moves what reads as 103 to 100, so the readings further down tell whether the saved pair is in
  // use: 100 with it, 103 without.
  client.secondCalibrationWithNewKTBTRecalSinglePoint(100, done.drift());
  measure(levelOf(103));
  const Path folder = client.ktDataBinPath()->parent_path();
  const char* const pair[] = {"new_kt_data.bin", "new_bt_data.bin"};
  for (const char* name : pair) {
    EXPECT_EQ(outputOf("cd '" + folder.string() + "' && sha256sum " + name),
              files::read(folder / (std::string(name) + ".sha256"))->text());
  }
  // Taken while both tables are in their places, since sha256sum needs the files and writes the
  // names it was given into its lines.
  const std::string bothLines =
      outputOf("cd '" + folder.string() + "' && sha256sum new_kt_data.bin new_bt_data.bin").value();
  const struct {
    const char* name;
    bool twoLineDigests;
    bool damaged;
  } cases[] = {{"one line", false, false}, {"two lines", true, false}, {"damaged", true, true}};
  // The damaged case has to stay last: it changes a table for good, and leaves the loop before the
  // digests are checked.
  for (const auto& [name, twoLineDigests, damaged] : cases) {
    SCOPED_TRACE(name);
    std::ignore = files::remove(folder / "new_kt_data.bin.group.sha256");
    for (const char* table : pair) {
      const Path file = folder / table;
      if (twoLineDigests) {
        ASSERT_TRUE(files::replace(digestPathOf(file), bytesOf(bothLines)));
      }
      ASSERT_TRUE(files::move(file, Path(file.string() + ".damaged")));
      ASSERT_TRUE(files::move(digestPathOf(file), Path(file.string() + ".damaged.sha256")));
    }
    if (damaged) {
      const Path aside = folder / "new_bt_data.bin.damaged";
      const Data bytes = files::read(aside).value();
      std::vector<std::uint8_t> changed(bytes.begin(), bytes.end());
      // One flipped bit in the offsets breaks their digest. The gains are intact but have to stay
      // aside with them, which the check on new_kt_data.bin.damaged shows.
      changed[0] ^= 1;
      ASSERT_TRUE(files::replace(aside, changed));
    }
    setUpIsp();
    EXPECT_NEAR(reading(levelOf(103)), damaged ? 103 : 100, 0.15);
    EXPECT_EQ(files::exists(folder / "new_kt_data.bin.damaged"), damaged);
    if (damaged) break;
    // Both forms must end as a one-line digest: sha256sum -c prints a line for each name in the
    // file, so a digest of two lines would print two.
    for (const char* table : pair) {
      EXPECT_EQ(outputOf("cd '" + folder.string() + "' && sha256sum -c " + table + ".sha256"),
                std::string(table) + ": OK\n");
    }
  }
}

// An earlier version that saves a single point after this one leaves this one's tie, which still names the
// factory's drift gains that every single point keeps: the pair that it saved is the user's, and answers.
TEST_F(Calibration, APairThatAnEarlierVersionSavedSinceAnswers) {
  client.secondCalibrationWithNewKTBTRecalSinglePoint(100, done.drift());
  measure(levelOf(103));
  const Path kt = *client.ktDataBinPath();
  const Path bt = *client.btDataBinPath();
  const Path tie = tiePathOf(kt);
  const Data firstTie = files::read(tie).value();
  const Data gains = files::read(kt).value();
  client.secondCalibrationWithNewKTBTRecalSinglePoint(110, done.drift());
  measure(levelOf(103));
  // A single point changes the offsets only, so the first tie still matches the gains. The rest of
  // the test depends on that, hence the ASSERT.
  ASSERT_EQ(files::read(kt), gains);
  ASSERT_TRUE(files::replace(tie, firstTie.bytes()));
  // Replacing the tie has just made it the newest file. It must be older than the offsets, as it
  // would be if a later save had not touched it.
  std::filesystem::last_write_time(tie, std::filesystem::last_write_time(bt) - std::chrono::seconds(1));

  setUpIsp();
  EXPECT_NEAR(reading(levelOf(103)), 110, 0.15);
  EXPECT_FALSE(files::exists(Path(bt.string() + ".damaged.1")));
  EXPECT_EQ(outputOf("cd '" + kt.parent_path().string() + "' && sha256sum -c " + tie.filename().string()),
            "new_kt_data.bin: OK\nnew_bt_data.bin: OK\n");
}

TEST_F(Calibration, OnePointShiftsTheReadingsAndClearingUndoesIt) {
  client.secondCalibrationWithNewKTBTRecalSinglePoint(100, done.drift());
  measure(levelOf(103));
  EXPECT_NEAR(reading(levelOf(103)), 100, 0.15);
  // A single point keeps the gains and puts its shift into the offsets, so the 3 degrees found at
  // 103 also hold 50 degrees lower, where 53 reads 50.
  EXPECT_EQ(done.tables.at(0), files::read(configer.kt_path));
  EXPECT_EQ(done.tables.at(1), files::read(*client.btDataBinPath()));
  setUpIsp();
  EXPECT_NEAR(reading(levelOf(53)), 50, 0.15);

  client.clearCalibrationData();
  EXPECT_FALSE(hasUserFiles());
  for (const Path& file : {configer.kt_path, configer.bt_path, configer.nuc_t_path}) {
    EXPECT_FALSE(files::exists(file)) << file;
  }
}

TEST_F(Calibration, TwoPointsMendSlopeAndOffset) {
  client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(120, done.drift());
  EXPECT_EQ(feedCalibrations(flatFrame(levelOf(134))), 0) << "without a low point it takes no frame";
  // The value is dropped: these frames let the temporal filter settle on the new scene before the
  // averaging starts.
  reading(levelOf(24));
  client.secondCalibrationWithNewKTBTRecalDoubleLowPoint(20, done.plain());
  measure(levelOf(24));
  EXPECT_THAT(done.successes, ElementsAre(false, true)) << "the low point comes first";
  EXPECT_FALSE(hasUserFiles());

  reading(levelOf(134));
  client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(120, done.drift());
  measure(levelOf(134));
  // The line runs through 24 -> 20 and 134 -> 120, a slope of 100 / 110. At 79 it gives 20 + 55 *
  // 100 / 110 = 70, which no mere shift does: the low point's would give 75, the high point's 65.
  EXPECT_NEAR(reading(levelOf(79)), 70, 0.2);
  EXPECT_EQ(done.tables.at(0), files::read(*client.ktDataBinPath()));
}

TEST_F(Calibration, TwoPointsThatGiveNoLineChangeNothing) {
  const struct {
    float highTarget;
    int highLevel;
  } cases[] = {{20, levelOf(60)}, {60, levelOf(20)}};
  // The first case asks for the same temperature at both points, a slope of 0. The second measures
  // the same level twice, so the slope would divide by 0.
  for (const auto& c : cases) {
    setUpIsp();
    client.secondCalibrationWithNewKTBTRecalDoubleLowPoint(20, nullptr);
    measure(levelOf(20));
    client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(c.highTarget, done.drift());
    measure(c.highLevel);
    EXPECT_THAT(done.tables, ElementsAre(Data(), Data()));
    EXPECT_FALSE(hasUserFiles());
    EXPECT_NEAR(reading(levelOf(100)), 100, 0.15);
  }
}

TEST_F(Calibration, OffsetCodesAreFoundSavedAndSentToTheSensor) {
  // Static for the plain functions of the register access; a repeated run starts them over.
  static int code;
  static std::size_t memoryBytes;
  code = 0;
  memoryBytes = 0;
  // Plays the sensor: it keeps the code written to register 285 and counts the bytes sent to
  // addresses from 0x8000. It captures nothing, so it converts to a plain function pointer; the
  // statics can be used without a capture.
  const auto write = [](std::uint16_t address, auto* bytes, std::uint32_t length) {
    if (address == 285) code = bytes[0];
    if (address >= 0x8000) memoryBytes += length;
    return 0;
  };
  ir_sensor_i2c_access_init(&dev_handle, write, [](std::uint16_t, auto*, std::uint32_t) { return -1; });
  ir_sensor_ooc_info_init(8000);
  client.write_ooc_data();
  EXPECT_EQ(memoryBytes, 0U);

  client.oocCalibration();
  // An aborted search must leave nothing behind, or the next one could end before its 161 frames
  // and save a file while the loop still expects none.
  step(flatFrame(0), 15);
  client.abortCalibrations();
  client.oocCalibration();
  for (int frame = 0; frame < 161; ++frame) {
    EXPECT_FALSE(hasUserFiles());
    // The whole frame answers to the code last written, so the search sees the effect of each one:
    // code 0 gives 5000, code 1 gives 5500.
    step(Data::copyOf(Samples(260 * 204, 5000 + 500 * code)), 1);
  }
  // Code 6 brings the level to 5000 + 500 * 6 = 8000, the value given to ir_sensor_ooc_info_init,
  // and 0x66 holds a 6 in each half.
  EXPECT_EQ(files::read(*client.oocDataBinPath()), Data::copyOf(std::string(26260, 0x66)));
  client.write_ooc_data();
  EXPECT_EQ(memoryBytes, 26260U);
}

TEST_F(Calibration, TheOffsetCodeSearchEndsAloudWhenTheSensorCannotBeReached) {
  ConsoleCapture console;
  dev_handle = {};
  client.oocCalibration();
  EXPECT_EQ(feedCalibrations(flatFrame(9000)), 1);
  EXPECT_THAT(console.take(),
              ContainsRegex("librozid error .calibrations.cpp:[0-9]+/oocCalibration. no register "
                            "access is installed, so the sensor takes no offset code\n"));

  const auto refuseCode1 = [](std::uint16_t address, auto* bytes, std::uint32_t) {
    return address == 285 && bytes[0] == 1 ? -1 : 0;
  };
  ir_sensor_i2c_access_init(&dev_handle, refuseCode1, [](std::uint16_t, auto*, std::uint32_t) { return -1; });
  client.oocCalibration();
  // Code 0 is taken and code 1 refused, so the search gets past its first code and stops after 11
  // frames, far short of 161.
  EXPECT_EQ(feedCalibrations(flatFrame(9000)), 11);
  EXPECT_FALSE(hasUserFiles());
  EXPECT_THAT(console.take(),
              HasSubstr("/oocCalibration] the sensor took no offset code: the register access "
                        "refused to write it\n"));
}

TEST_F(Calibration, EveryProcedureFailsCleanlyWhenItsFramesStop) {
  const struct {
    std::function<void()> start;
    // With 0 the stop meets a procedure that still waits for its first frame, with 2 one that has
    // already taken some.
    int framesBefore;
  } procedures[] = {
      {[&] { client.bCalibration(done.plain()); }, 0},
      {[&] { client.bCalibration(done.plain()); }, 2},
      {[&] { client.kLowTempCalibrationWithComletion(done.plain()); }, 2},
      {[&] { client.dpAutoCalibration(done.table()); }, 0},
      {[&] { client.dpManualAutoCalibrationWithRow(1, 1, done.table()); }, 0},
      {[&] { client.rmvcCalibration(done.table()); }, 0},
      {[&] { client.secondCalibrationWithNewKTBTRecalSinglePoint(50, done.drift()); }, 2},
      {[&] { client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(50, done.drift()); }, 2},
  };
  const std::function<void()> stops[] = {[&] { client.abortCalibrations(); }, TQISPClient::releaseISP,
                                         [&] { setUpIsp(); }};
  const Data frame = flatFrame(levelOf(100));
  for (const auto& procedure : procedures) {
    for (const auto& stop : stops) {
      setUpIsp();
      done.successes.clear();
      procedure.start();
      step(frame, procedure.framesBefore);
      stop();
      // The stop has to end the procedure by itself, as no further frame comes to wake it.
      expectEndedWithoutFrames();
      EXPECT_THAT(done.successes, ElementsAre(false));
      EXPECT_FALSE(client.bCalibrating());
    }
    TQISPClient::releaseISP();
    procedure.start();
    expectEndedWithoutFrames();
    EXPECT_THAT(done.successes, ElementsAre(false, false)) << "on a released ISP";
  }
  EXPECT_FALSE(hasUserFiles() || files::exists(configer.dp_table_path) ||
               files::exists(configer.cover_d_path));
}

/// The bytes of each table, one after the other.
template <typename... Tables>
Data bytesOfTables(Tables... tables) {
  // The fold over the comma keeps the order of the arguments. It has to match the order of `files`
  // in the test below, which joins the saved files and compares them with this.
  std::string bytes;
  (bytes.append(reinterpret_cast<const char*>(tables.data()), tables.size_bytes()), ...);
  return Data::copyOf(bytes);
}

/// What stands at each file's place and its digest's.
std::vector<std::optional<Data>> contentsOf(const std::vector<Path>& tables) {
  std::vector<std::optional<Data>> contents;
  for (const Path& table : tables) {
    // A missing file is kept as an empty optional, so a table that did not exist before a failed
    // save must not exist after it either.
    contents.push_back(files::read(table));
    contents.push_back(files::read(digestPathOf(table)));
  }
  return contents;
}

// Each file step of each calibration's save failing in turn: the completion succeeds iff its tables were
// saved whole with their digests; otherwise the files and the running ISP keep what they had. Either way a
// new set-up reads what the ISP had.
TEST_F(Calibration, EachSucceedsOnlyWhenItsTablesAreSavedWhole) {
  const struct {
    const char* name;
    // The variant alters the scene or the target, so each round measures another table and a kept
    // one can be told from a new one.
    std::function<void(int variant)> run;
    std::vector<std::pair<Path, TableKind>> files;
    std::function<Data()> inMemory;
    bool fileIsCache = false;  ///< The table serves as measured, saved or not.
  } calibrations[] = {
      {"offsets",
       [&](int variant) {
         client.bCalibration(done.plain());
         feedCalibrations(flatFrame(9000 + variant));
       },
       {{*client.bDataBinPath(), TableKind::offsets}},
       [] { return bytesOfTables(imageAt(b_shutter_data)); },
       true},
      {"gains",
       [&](int variant) {
         // The hand-over sees the raw frame turned over.
         client.kLowTempCalibrationWithComletion(nullptr);
         feedCalibrations(flatFrame(11000));
         client.kHighTempCalibrationWithComletion(nullptr);
         feedCalibrations(frameOf([=](int, int column) { return 8000 - (column + variant) % 50; }));
         client.kTempCalibrationCalculateWithComletion(done.table());
         feedCalibrations(flatFrame(11000));
       },
       {{*client.kDataBinPath(), TableKind::gains}},
       [] { return bytesOfTables(imageAt(common_handle.k_data)); }},
      {"a dead pixel",
       [&](int variant) {
         client.dpManualAutoCalibrationWithRow(variant % 192, 5, done.table());
         feedCalibrations(flatFrame(9000));
       },
       {{configer.dp_table_path, TableKind::deadPixels}},
       [] { return bytesOfTables(std::span(dp_table, kPixels / 8)); }},
      {"the housing pattern",
       [&](int variant) {
         client.rmvcCalibration(done.table());
         feedCalibrations(frameOf([=](int, int column) { return column < 40 ? 8900 - variant : 9000; }));
       },
       {{configer.cover_d_path, TableKind::cover}},
       [] { return bytesOfTables(imageAt(cover_data)); },
       true},
      {"one point",
       [&](int variant) {
         client.secondCalibrationWithNewKTBTRecalSinglePoint(100 + variant / 10.0F, done.drift());
         measure(levelOf(103));
       },
       {{*client.ktDataBinPath(), TableKind::driftGains}, {*client.btDataBinPath(), TableKind::driftOffsets}},
       [] { return bytesOfTables(std::span(kt_array), std::span(bt_array)); }},
      {"two points",
       [&](int variant) {
         client.secondCalibrationWithNewKTBTRecalDoubleLowPoint(20, nullptr);
         measure(levelOf(24));
         client.secondCalibrationWithNewKTBTRecalDoubleHighPoint(120 + variant / 10.0F, done.drift());
         measure(levelOf(134));
       },
       {{*client.ktDataBinPath(), TableKind::driftGains}, {*client.btDataBinPath(), TableKind::driftOffsets}},
       [] { return bytesOfTables(std::span(kt_array), std::span(bt_array)); }},
  };
  // What the host hears of each file that was not saved, and why.
  Guarded<std::vector<std::string>> heard;
  client.setTableFaultHandler(
      [&](const char*, const std::string& fileName, const Path&, const std::string& problem,
          const std::string&) { heard.with([&](auto& all) { all.push_back(fileName + ": " + problem); }); });
  for (const auto& calibration : calibrations) {
    std::vector<Path> tables;
    for (const auto& [file, kind] : calibration.files) tables.push_back(file);
    // Round n makes the n-th file step fail. A save with fewer than n steps runs through unharmed,
    // and that round ends the loop.
    for (int step = 1;; ++step) {
      SCOPED_TRACE(std::string(calibration.name) + ", step " + std::to_string(step));
      const Data inMemory = calibration.inMemory();
      const std::vector<std::optional<Data>> stored = contentsOf(tables);
      done.successes.clear();
      heard.set({});
      bool struck = false;
      {
        // The fault has to be gone before the files are read below, and whether it struck must be
        // asked while it still exists.
        const FileFault fault(step);
        calibration.run(step);
        struck = fault.struck();
      }
      ASSERT_EQ(done.successes.size(), 1U);
      EXPECT_EQ(done.successes[0], !struck || calibration.fileIsCache);
      if (struck) {
        if (calibration.fileIsCache) {
          EXPECT_NE(calibration.inMemory(), inMemory) << "the ISP uses the table as measured";
        } else {
          EXPECT_EQ(calibration.inMemory(), inMemory) << "the ISP goes back to its tables";
        }
        EXPECT_EQ(contentsOf(tables), stored);
        // Every table of the calibration is reported, so a pair gives two entries even though a
        // single step failed.
        std::vector<std::string> told;
        for (const Path& table : tables)
          told.push_back(table.filename().string() + ": cannot be saved: " + std::strerror(EIO));
        EXPECT_THAT(heard.get(), testing::UnorderedElementsAreArray(told)) << "the file and the cause";
      } else {
        EXPECT_TRUE(heard.get().empty());
        std::string saved;
        for (const auto& [file, kind] : calibration.files) {
          const TableCheck check = checkStoredTable(kind, {configer.gainHigh}, file);
          EXPECT_TRUE(check && check.hasDigest) << file;
          saved += files::read(file).value_or(Data()).text();
        }
        EXPECT_EQ(Data::copyOf(saved), calibration.inMemory());
      }
      const Data now = calibration.inMemory();
      setUpIsp();
      // A cached table whose save failed is newer in memory than on disk, so there a new set-up
      // need not read the same.
      if (!struck || !calibration.fileIsCache) {
        EXPECT_EQ(calibration.inMemory(), now) << "a new set-up reads the same";
      }
      if (!struck) break;
    }
  }
  client.setTableFaultHandler(nullptr);
}

TEST_F(Calibration, OneThatABrokenChainNeverReachesFailsInsteadOfWaiting) {
  // The crop's 192 rows would now end at 100 + 192 = 292, past the frame's 204.
  configer.cropRowStartX = 100;
  setUpIsp();
  client.bCalibration(done.plain());
  EXPECT_EQ(feedCalibrations(flatFrame(9000)), 1);
  EXPECT_THAT(done.successes, ElementsAre(false));
}

TEST_F(Calibration, AnAbortClearsTheQueueButSparesLaterRequests) {
  client.secondCalibrationWithNewKTBTRecalSinglePoint(50, done.drift());
  client.bCalibration(done.plain());
  step(flatFrame(levelOf(200)), 5);
  EXPECT_FALSE(client.bCalibrating()) << "it waits for its turn";
  client.abortCalibrations();
  settle();
  reading(levelOf(103));

  client.secondCalibrationWithNewKTBTRecalSinglePoint(100, done.drift());
  measure(levelOf(103));
  EXPECT_THAT(done.successes, ElementsAre(false, false, true));
  EXPECT_NEAR(reading(levelOf(103)), 100, 0.15) << "nothing of the aborted average is left";
}

TEST_F(Calibration, TheBundleIsNeverWrittenOrCleared) {
  const Path file = bundle::path().value() / "bin/low/tempparam.bin";
  const Path unwritten = bundle::path().value() / "cover-of-a-test.bin";
  // One path holds a file of the bundle and the other would create one there, which covers removal
  // as well as writing.
  configer.tempparam_path = file;
  configer.cover_d_path = unwritten;
  setUpIsp();

  client.rmvcCalibration(done.table());
  feedCalibrations(flatFrame(9000));
  client.clearCalibrationData();
  EXPECT_THAT(done.successes, ElementsAre(false)) << "what cannot be saved fails";
  EXPECT_FALSE(files::exists(unwritten));
  EXPECT_TRUE(files::exists(file));

  configer.nuc_t_path = scratchDirectory();
  EXPECT_FALSE(TQISPClient::initialWithConfiger(configer)) << "a folder is not a table";
  client.clearCalibrationData();
  EXPECT_TRUE(files::exists(configer.nuc_t_path));
}

}  // namespace
}  // namespace talov7::test
