// Set-up, frames, parameters and the debug data fetch, through the public client.

#include <atomic>
#include <cmath>
#include <random>

#include "isp/client_fixture.hpp"
#include "talov7/isp/modules/all_modules.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/value.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

// The tests drive the client as a host would: they change `configer` or a table file, call
// setUpIsp(), feed frames and compare the answer. The set-up comes before the next frame because
// it is what hands `configer` to the client.
class Client : public IspClientTest {
 protected:
  /// A warm square, 40 pixels wide, in the middle of a cold background.
  static Data warmSquare() {
    // In high gain the square gives 4000 + (9884 − 4884) / 2 = 6500 in the map and the background
    // 4000 + (7884 − 4884) / 2 = 5500, the two values that later tests compare with.
    return frameOf([](int row, int column) {
      return std::abs(row - 96) < 20 && std::abs(column - 128) < 20 ? 9884 : 7884;
    });
  }

  // Starting from NAN makes a call that leaves the result unwritten fail the comparison that
  // follows, as NAN equals nothing and is not finite.
  static float corrected(float celsius) {
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(celsius, &kelvin);
    return kelvin;
  }

  static int grey(const Answer& answer, std::size_t pixel) { return answer.image.samples()[pixel] & 0xFF; }
};

TEST_F(Client, AFlatFrameGivesItsTemperatureInBothGainsWithAndWithoutNoiseReduction) {
  for (const bool gainHigh : {true, false}) {
    for (const bool snr : {true, false}) {
      configer.gainHigh = gainHigh;
      writeFile(configer.json_path, shippedJson(gainHigh));
      setUpIsp();
      client.setSnrOpened(snr);
      // The NUC value is measured from this level, and the K/B correction ends by adding it. High
      // gain gives 16383 − 8884 + 4884 = 12383 and 4000 + 4000 / 2 = 6000; low gain gives 10883
      // and 4000 + 5500 / 2 = 6750.
      const int level = gainHigh ? 4884 : 3384;
      const Answer answer = feed(flatFrame(8884), snr ? 3 : 1).value();

      ASSERT_EQ(answer.image.size(), kPixels * 2);
      EXPECT_EQ(answer.image.samples()[kCentre] >> 8, 128);
      EXPECT_EQ(answer.corrected, Data::copyOf(Samples(kPixels, 16383 - 8884 + level)));
      EXPECT_EQ(answer.temperatures, Data::copyOf(Samples(kPixels, 4000 + (8884 - level) / 2)));
    }
  }
}

TEST_F(Client, TheFocalPlaneReadingPicksTheDriftEntryByTheCamerasParameters) {
  // Entry i holds 2 * i. The drift is added to the NUC value before the look-up halves it, so the
  // answer rises by exactly i: the 355 below shows that the reading 8000 picked entry 355.
  writeFile(configer.bt_path, ramp(1201, 0, 2));
  setUpIsp();
  EXPECT_EQ(feed(flatFrame(8884))->temperatures.samples()[kCentre], 6000 + 355);
  EXPECT_EQ(client.currentVTemp(), 8000);

  // T = 3000 − 4000 / 4, and the entry is T − 1899 − 1.
  std::vector<std::int16_t> parameters = {-4096, 3000, 1899, 77};
  parameters.resize(24);  // The file's 48 bytes.
  writeFile(configer.tempparam_path, parameters);
  setUpIsp();
  EXPECT_EQ(feed(frameOf([](int, int) { return 8884; }, 4000))->temperatures.samples()[kCentre], 6000 + 100);
  EXPECT_EQ(second_calibration_priv_handle.Address_CA, 1899);
}

TEST_F(Client, UserTablesWinOverTheFactorysAndBelongToOneCameraAndGain) {
  // A K of 32768 is a gain of one, so 24576 is 3/4. The raw level 8383 inverts to 16383 − 8383 =
  // 8000, which ends as 6000 + 4884 = 10884.
  writeFile(configer.k_path, Samples(kPixels, 24576));
  setUpIsp();
  EXPECT_EQ(client.kDataBinPath(), sandbox::documents() / "isp_cal/high/k_data.bin");
  EXPECT_EQ(feed(flatFrame(8383))->corrected.samples()[kCentre], 8000 * 3 / 4 + 4884);

  client.setProductCalDocumentName("camera");
  EXPECT_EQ(client.bDataBinPath(), sandbox::documents() / "isp_cal/camera/high/b_data.bin");
  // This K is 5/4, and B is subtracted before the gain: (8000 − 4000) * 5 / 4 + 4884 = 9884. The
  // NUC value is then 16383 − 9884 = 6499, and the map shows 4000 + 6499 / 2 = 7249 in integer
  // division.
  writeFile(*client.kDataBinPath(), Samples(kPixels, 40960));
  writeFile(*client.bDataBinPath(), Samples(kPixels, 4000));
  writeFile(*client.btDataBinPath(), neutralOffsets(6));
  // Half of the drift pair means nothing: the factory's pair answers.
  setUpIsp();
  EXPECT_EQ(feed(flatFrame(8383))->temperatures.samples()[kCentre], 4000 + (16383 - 9884) / 2);
  EXPECT_TRUE(files::exists(client.btDataBinPath()->string() + ".damaged.1"));
  // The set-up moved the lone file aside, so it has to be written again before the pair can be
  // complete. Now its offset of 6 counts: (6499 + 6) / 2 = 3252, which is 3 more than with the
  // factory's pair.
  writeFile(*client.btDataBinPath(), neutralOffsets(6));
  writeFile(*client.ktDataBinPath(), Samples(1201, 16384));
  setUpIsp();
  const Answer answer = feed(flatFrame(8383)).value();
  EXPECT_EQ(answer.corrected.samples()[kCentre], 4000 * 5 / 4 + 4884);
  EXPECT_EQ(answer.temperatures.samples()[kCentre], 4000 + (16383 - 9884 + 6) / 2);

  configer.gainHigh = false;
  setUpIsp();
  EXPECT_EQ(feed(flatFrame(8383))->corrected.samples()[kCentre], 8000 * 3 / 4 + 3384);

  client.setProductCalDocumentName("../elsewhere");
  EXPECT_EQ(client.kDataBinPath(), std::nullopt);
}

TEST_F(Client, NothingIsAnsweredWithoutASetUpOrToShortData) {
  const Data frame = flatFrame(8884);
  TQISPClient::releaseISP();
  EXPECT_FALSE(feed(frame));
  setUpIsp();
  // A whole frame has 260 * 204 * 2 = 106080 bytes, so this one is a single byte short.
  EXPECT_FALSE(feed(frame.first(106079)));
  EXPECT_TRUE(feed(frame));
  TQISPClient::runISPWithRawData(frame, nullptr);
  TQISPClient::releaseISP();
  EXPECT_FALSE(feed(frame));

  configer.frameHeight = 200;
  setUpIsp();
  EXPECT_FALSE(feed(frame.first(260 * 200 * 2))) << "it ends before the focal-plane reading";

  // 1 << 30 columns times 192 rows do not fit in a 32-bit int, so a size computed in that type
  // would overflow instead of being refused.
  for (const int width : {0, -256, 1 << 30}) {
    configer.cropColSize = width;
    setUpIsp();
    EXPECT_FALSE(feed(frame)) << width;
  }
}

TEST_F(Client, AChainThatCannotRunAnswersEmptyBuffers) {
  const TQISPClientConfiger sound = configer;
  // A fault still leaves frames answered, only with empty buffers, whereas a released client gives
  // no answer at all. Row 13 is too low because 13 + 192 = 205 exceeds the 204 rows, and 300
  // columns exceed the 260 of a line.
  const std::function<void()> faults[] = {
      [&] { configer.json_path.clear(); },
      [&] { configer.cropRowStartX = 13; },
      [&] { configer.cropColSize = 300; },
  };
  for (const auto& fault : faults) {
    // Restoring the copy first keeps the faults apart: `configer` refers to the fixture's own
    // configuration, so a fault would otherwise stay in force for the next round.
    configer = sound;
    fault();
    setUpIsp();
    const Answer answer = feed(flatFrame(8884), 2).value();
    EXPECT_TRUE(answer.image.empty() && answer.temperatures.empty() && answer.corrected.empty());
  }

  configer = sound;
  // Only the temperature side needs this table: the image still arrives, and the map keeps its
  // full size but holds zeros.
  configer.kt_path.clear();
  setUpIsp();
  const Answer answer = feed(flatFrame(8884)).value();
  EXPECT_EQ(answer.image.size(), kPixels * 2);
  EXPECT_EQ(answer.temperatures, Data::copyOf(Samples(kPixels, 0)));
}

TEST_F(Client, RandomTablesAndAbsurdNumbersDoNoHarm) {
  std::mt19937 random(5);
  const auto noise = [&](std::size_t count) {
    Samples samples(count);
    for (std::uint16_t& sample : samples) sample = random();
    return samples;
  };
  const char* const numbers[] = {"0", "1", "2", "-1", "255", "65535", "1e30", "-1e30", "0.5", "1e-30"};
  const std::string shipped = shippedJson();
  // A small window keeps the largest filters quick.
  configer.cropRowSize = 24;
  configer.cropColSize = 32;
  // The user files lie in the folder of the configuration's gain.
  setUpIsp();

  for (int round = 0; round < 40; ++round) {
    std::string json;
    for (std::size_t i = 0; i < shipped.size(); ++i) {
      // A number is replaced only if its first digit follows a space, so digits inside key names
      // and behind a minus sign stay. The index then jumps to the character after the number,
      // which is copied like any other.
      const bool startsNumber = std::isdigit(shipped[i]) != 0 && shipped[i - 1] == ' ';
      if (startsNumber && random() % 4 == 0) {
        json += numbers[random() % std::size(numbers)];
        i = shipped.find_first_not_of("0123456789.e-", i);
      }
      // Leaving out the spaces shortens the text. The configuration reader takes at most 8191
      // bytes, and some replacements are longer than the number they replace.
      if (shipped[i] != ' ') json += shipped[i];
    }
    ASSERT_TRUE(Value::fromJson(json));
    writeFile(configer.json_path, json);
    // Random calibration tables are refused (see the damage tests); the user's are set aside.
    for (const Path& file :
         {configer.gamma_path, configer.second_cor_version2_tau_path, *client.kDataBinPath(),
          *client.bDataBinPath(), *client.ktDataBinPath(), *client.btDataBinPath()}) {
      writeFile(file, noise(random() % 9000));
    }
    setUpIsp();
    client.setSnrOpened(round % 2 == 0);
    client.setAgc3Disable(round % 3 == 0);
    client.setZoomRate(1 + static_cast<float>(round % 4));
    client.dpAutoCalibration(nullptr);
    client.rmvcCalibration(nullptr);
    for (int frame = 0; frame < 3; ++frame) {
      settle();
      EXPECT_TRUE(feed(Data::copyOf(noise(260 * 204))));
    }
    client.abortCalibrations();
    settle();
    EXPECT_TRUE(std::isfinite(corrected(30)));
  }
}

TEST_F(Client, WindowsOfAnyShapeComeThroughBothChains) {
  const Data frame = frameOf([](int row, int column) { return 8000 + row * 3 + column; });
  for (const auto& [width, height] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {33, 17}, {258, 3}}) {
    configer.cropColSize = width;
    configer.cropRowSize = height;
    // The tables measured for one window fit no other.
    files::remove(configer.dp_table_path);
    files::remove(configer.cover_d_path);
    setUpIsp();
    for (const float zoom : {1.0F, 1.3F, 4.0F}) {
      client.setZoomRate(zoom);
      client.setSnrOpened(zoom < 2);
      client.setAgc3Disable(zoom > 2);
      client.dpAutoCalibration(nullptr);
      client.rmvcCalibration(nullptr);
      feedCalibrations(frame);
      EXPECT_EQ(feed(frame).value().temperatures.size(), width * height * 2U) << width << " x " << height;
    }
  }
}

TEST_F(Client, ZoomSnapsToItsLimitsAndMovesImageAndMapAlike) {
  // The order matters: the last pair leaves the rate at 2, which the set-up keeps and the second
  // half of the test relies on.
  for (const auto& [given, stored] :
       {std::pair{0.5F, 1.0F}, {1.0005F, 1}, {1.002F, 1.002F}, {3.9995F, 4}, {NAN, 1}, {5, 4}, {2, 2}}) {
    client.setZoomRate(given);
    settle();
    EXPECT_EQ(client.zoomRate(), stored) << given;
  }
  setUpIsp();
  const Answer answer = feed(warmSquare(), 20).value();
  // 30 pixels from the middle is outside the square before the zoom, and inside it after.
  const std::span map = answer.temperatures.samples();
  EXPECT_NEAR(map[kCentre + 30], 6500, 16);
  EXPECT_NEAR(map[kCentre + 50], 5500, 16);
  EXPECT_NEAR(grey(answer, kCentre + 30), grey(answer, kCentre), 2);
  EXPECT_GT(std::abs(grey(answer, kCentre + 50) - grey(answer, kCentre)), 10);
}

TEST_F(Client, AFrameThatMakesNoMapAnswersTheLastOneZoomedOrNot) {
  setUpIsp();
  const Data first = feed(flatFrame(8884), 2)->temperatures;
  // This deep copy is compared near the end to show that later frames do not write into a map that
  // was already handed out.
  const Data kept = Data::copyOf(first.bytes());
  const Data last = Data::copyOf(Samples(kPixels, 4000 + (8884 - 4884) / 2));
  ASSERT_EQ(first, last);

  // Without this module no new map can be made. The frames now show 9884, worth 6500, so an answer
  // of 6000 can only be the kept map.
  nuc_t_destroy();
  for (const float rate : {1.0F, 2.0F, 1.0F}) {
    client.setZoomRate(rate);
    settle();
    EXPECT_EQ(feed(flatFrame(9884), 2)->temperatures, last) << rate;
  }
  EXPECT_EQ(first, kept);

  init_nuc_t_handle(temp_frame1, temp_frame2);
  EXPECT_EQ(feed(flatFrame(9884), 20)->temperatures,
            Data::copyOf(Samples(kPixels, 4000 + (9884 - 4884) / 2)));
}

TEST_F(Client, TheLookUpLeavesTheMapInItsOwnOutputWhichItsDumpShowsAlsoWhenItFails) {
  setUpIsp();
  client.startFetchDataWithAlgorithmType(TQISPFetchNUC, 2, [] {});
  // Reads the buffer anew at each call, so the last check sees what it holds after the failed
  // look-up and not an earlier copy.
  const auto output = [] { return Samples(temp_frame2, temp_frame2 + kPixels); };
  const Data map = feed(flatFrame(8884))->temperatures;
  EXPECT_EQ(Data::copyOf(output()), map);
  EXPECT_EQ(dumped("nuc_t_output_1.bin"), output());

  // Without its table the look-up fails: the answer keeps the last map, the dump shows the module's output.
  nuc_t_priv_handle.nuc_table = nullptr;
  EXPECT_EQ(feed(flatFrame(9884))->temperatures, map);
  EXPECT_EQ(dumped("nuc_t_output_2.bin"), output());
}

TEST_F(Client, TheShortImagePathStretchesTheSceneForOneFrameAtATime) {
  setUpIsp();
  for (const bool snr : {true, false}) {
    client.setSnrOpened(snr);
    client.setCloseAfterSNRISP(true);
    const Answer answer = feed(warmSquare(), 2).value();
    EXPECT_GE(grey(answer, kCentre), 250);
    EXPECT_LE(grey(answer, 0), 5);
    EXPECT_NEAR(answer.temperatures.samples()[kCentre], 6500, 16);
  }
  client.setCloseAfterSNRISP(false);
  EXPECT_NEAR(feed(flatFrame(12884), 5)->temperatures.samples()[kCentre], 8000, 16);
}

// A set-up after a release is a first set-up: what the one before read or was given is gone, even where the
// new configuration is silent.
TEST_F(Client, ASetUpAfterAReleaseTakesNothingOverFromTheOneBefore) {
  writeFile(configer.json_path,
            R"({"dde": {"dde_v1": {"maxCoef": 7}}, "agc": {"agc_v2": {"alphaRatio": 0.5}}})");
  setUpIsp();
  // This selects version 2 of the module, so the parameter set next lands in `agc_priv_handle_3`.
  client.setAgc3Disable(false);
  setParam(agc_set_param, agc_handle, 0, 7U);
  feed(warmSquare());
  EXPECT_EQ(std::tuple(dde_priv_handle.maxCoef, agc_priv_handle_2.alphaRatio, agc_priv_handle_3.level),
            std::tuple(7.0F, 0.5F, 7U));

  TQISPClient::releaseISP();
  // The empty object sets nothing, so the zeros below can only come from the records being reset.
  writeFile(configer.json_path, "{}");
  setUpIsp();
  EXPECT_EQ(std::tuple(dde_priv_handle.maxCoef, agc_priv_handle_2.alphaRatio, agc_priv_handle_3.level),
            std::tuple(0.0F, 0.0F, 0U));
}

TEST_F(Client, ParametersReachTheirModulesOnlyWhileSetUp) {
  const auto setAll = [&] {
    client.setEm(0.5F);
    client.setTa(20);
    client.setTargetDistance(3);
    client.setBrightness(255);
    client.setContrast(128);
    client.setAgc3Disable(false);
  };
  // Before a set-up these calls must leave no trace: 80 °C becomes 80 + 273.15 = 353.15 K in spite
  // of the emissivity 0.5, and the module still starts at version 1 after the set-up.
  setAll();
  EXPECT_FLOAT_EQ(corrected(80), 353.15F);
  EXPECT_FLOAT_EQ(corrected(0.005F), 273.151F);
  EXPECT_EQ(client.distTable(), nullptr);

  setUpIsp();
  EXPECT_EQ(agc_handle.version, 1U);
  setAll();
  EXPECT_EQ(agc_handle.version, 2U);
  const second_correction_priv_handle_t& block = second_correction_priv_handle;
  EXPECT_EQ(std::tuple(block.ems, block.ta, block.dist), std::tuple(0.5F, 20.0F, 3.0F));
  {
    // Each answer within the range is printed, the floor in place of one below it is not.
    ConsoleCapture console;
    EXPECT_GT(corrected(80), 353.15F + 20) << "a dull target is warmer than it looks";
    EXPECT_THAT(console.take(), MatchesRegex("[0-9.]+\n"));
    EXPECT_FLOAT_EQ(corrected(-60), 173.15F) << "one that looks colder than its air lies below the range";
    EXPECT_EQ(console.take(), "");
  }
  EXPECT_EQ(grey(feed(warmSquare()).value(), 0), 255);

  client.setDdeLevel(2);
  TQISPClient::releaseISP();
  setAll();
  EXPECT_FLOAT_EQ(corrected(80), 353.15F);

  configer.gainHigh = false;
  setUpIsp();
  // In low gain this call changes nothing: the level 2, set in high gain before the release, is
  // still reported.
  client.setDdeLevel(3);
  EXPECT_EQ(client.ddeLevel(), 2U);
}

TEST_F(Client, ACallersOwnTableCorrectsToKelvinOrOnlyConverts) {
  const Samples clearAir(3584, 16384);
  float result = 0;
  TQISPClient::ir_temp_correctWithDist(1, 1, 0.5F, 25, 25, clearAir.data(), clearAir.size(), 40, &result);
  EXPECT_NEAR(result, 313.15, 0.1);
  const struct {
    float emissivity;
    const std::uint16_t* table;
  } failures[] = {{1, nullptr}, {1.5F, clearAir.data()}, {-0.5F, clearAir.data()}, {NAN, clearAir.data()}};
  for (const auto& failure : failures) {
    // Clearing the result keeps the previous round's value from passing the check. Each bad input
    // falls back to the plain conversion, 30 + 273.15.
    result = 0;
    TQISPClient::ir_temp_correctWithDist(1, failure.emissivity, 0.5F, 25, 25, failure.table, clearAir.size(),
                                         30, &result);
    EXPECT_FLOAT_EQ(result, 303.15F) << failure.emissivity;
  }
}

TEST_F(Client, TheHotSpotCheckNeedsASetUpAndWholeImages) {
  const Samples calm(kPixels, 8000);
  EXPECT_FALSE(client.fireProtectCheck(calm, calm));
  setUpIsp();
  EXPECT_FALSE(client.fireProtectCheck(calm, calm));
  EXPECT_TRUE(client.fireProtectCheck(calm, Samples(10)));
}

TEST_F(Client, AFetchDumpsItsFramesAndCompletesOnTheNext) {
  setUpIsp();
  std::string completedOn;
  client.startFetchDataWithAlgorithmType(TQISPFetchKBC, 3, [] { FAIL() << "it was replaced"; });
  // While a fetch is pending, a second start replaces only the completion. The type and the 3
  // frames of the first stay in force, as the count and the kbc files below show.
  client.startFetchDataWithAlgorithmType(TQISPFetchRaw, 9, [&] { completedOn = Queue::currentLabel(); });
  feed(flatFrame(8884), 3);
  EXPECT_EQ(client.fetchCount(), 3U);
  EXPECT_EQ(completedOn, "");
  feed(flatFrame(8884), 2);
  EXPECT_EQ(completedOn, "com.ispQueue.kw");
  EXPECT_FALSE(client.isFetchingData());
  EXPECT_EQ(client.fetchCount(), 0U);

  const Path folder = sandbox::documents() / "fetch_data/high";
  // Three frames leave three files each: input, output and parameters. The input is the inverted
  // sample, 16383 − 8884 = 7499, and the output adds 4884 to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 9);
  EXPECT_EQ(dumped("kbc_input_1.bin"), Samples(kPixels, 7499));
  EXPECT_EQ(dumped("kbc_output_3.bin"), Samples(kPixels, 12383));
  EXPECT_EQ(Value::fromJson(files::read(folder / "param_2.json")->text()),
            Value(Dictionary{{"vtemp", 8000}, {"B_FIX", 4884}, {"center_point_temp", 0}}));
}

TEST_F(Client, ASoundSetUpAndFramePrintNoErrorLine) {
  ConsoleCapture console;
  setUpIsp();
  client.setSnrOpened(true);
  feed(warmSquare());
  const std::string text = console.take();
  EXPECT_THAT(text, Not(HasSubstr("librozid error")));
  for (const char* line : {"width=256,height=192\n", "vtemp =======> 8000\n", "ISP(all)seconds: "}) {
    EXPECT_THAT(text, HasSubstr(line));
  }
}

TEST_F(Client, SettersAndQueriesDoNotWaitForAnAnswerInProgress) {
  setUpIsp();
  // The callback signals `answering` and then blocks on `mayReturn`, which keeps the frame in
  // progress. `mayReturn` is signalled only after the setters and the query, so if one of them
  // waited for the frame, the test would hang.
  Semaphore answering;
  Semaphore mayReturn;
  Group frame;
  frame.async(Queue::global(), [&] {
    TQISPClient::runISPWithRawData(flatFrame(8884), [&](auto&...) {
      answering.signal();
      mayReturn.wait();
    });
  });
  answering.wait();
  client.setBrightness(100);
  client.setAgc3Disable(false);
  client.setZoomRate(2);
  EXPECT_TRUE(std::isfinite(corrected(30)));
  mayReturn.signal();
}

TEST_F(Client, FramesSetUpsSettersAndCalibrationsMayRace) {
  const Data frame = warmSquare();
  const Samples calm(kPixels, 8000);
  std::atomic<int> completions = 0;
  constexpr int kRounds = 25;
  const std::function<void(int)> actors[] = {
      [&](int) { feed(frame, 2); },
      [&](int round) { round % 5 == 4 ? TQISPClient::releaseISP() : setUpIsp(); },
      [&](int round) {
        client.setBrightness(round);
        client.setContrast(255 - round);
        client.setEm(0.9F);
        client.setZoomRate(1 + static_cast<float>(round % 3));
        client.setAgc3Disable(round % 2 == 0);
        client.setDdeLevel(round % 4);
        client.setSnrOpened(round % 2 == 0);
        client.setCloseAfterSNRISP(round % 7 == 0);
        TQISPClient::readDataFromCalibration();
      },
      [&](int) {
        // The tolerance covers both states: released, the result is the plain conversion 303.15,
        // and set up, the emissivity 0.9 may shift it a little.
        EXPECT_NEAR(corrected(30), 303.15, 2);
        client.isBlurrScreen();
        client.currentVTemp();
        client.fireProtectCheck(calm, calm);
      },
      [&](int round) {
        client.rmvcCalibration([&](const Data&) { ++completions; });
        client.bCalibration([&](bool) { ++completions; });
        round % 4 == 3 ? client.abortCalibrations() : client.unlockCalibration();
      },
  };
  inParallel(std::size(actors), [&](int actor) {
    for (int round = 0; round < kRounds; ++round) {
      actors[actor](round);
      Clock::sleep(1ms);
    }
  });
  // Ends what is still queued, so that its completions are counted before the comparison. Each of
  // the two requests per round must complete exactly once, whether it ran, was aborted or met a
  // released client: 2 * 25 = 50.
  client.abortCalibrations();
  settle();
  EXPECT_EQ(completions, 2 * kRounds);
}

TEST_F(Client, AHostCanSetAllModulesUpWithoutTheClient) {
  setUpRecords(kWidth, kHeight, shippedJson());
  EXPECT_EQ(isp_module_init(asBytes(raw_frame), asBytes(image_frame1), asBytes(image_frame2)), 0);
  EXPECT_EQ(temp_module_init(nullptr, asBytes(temp_frame1), asBytes(temp_frame2)), 0);
  const auto countSetUp = [] {
    // Slot 0 holds the common handle, which is not an isp_module_handle_t, so the count starts
    // behind it. Empty slots are null and must not be dereferenced.
    return std::count_if(isp_handle + 1, std::end(isp_handle), [](const void* handle) {
      return handle != nullptr && isSetUp(*static_cast<const isp_module_handle_t*>(handle));
    });
  };
  EXPECT_EQ(countSetUp(), 24);
  EXPECT_EQ(agc_handle.version, 2U);

  EXPECT_EQ(isp_module_destroy() | temp_module_destroy(), 0);
  EXPECT_EQ(countSetUp(), 1) << "gamma stays";
}

}  // namespace
}  // namespace talov7::test
