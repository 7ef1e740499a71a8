// The three links from the noise-reduced signal to the temperature map.

#include "isp/fixture.hpp"
#include "isp/stages/env_stage.hpp"
#include "isp/stages/ktbt_stage.hpp"
#include "isp/stages/nuc_stage.hpp"
#include "talov7/isp/modules/env.hpp"
#include "talov7/isp/modules/ktbt.hpp"
#include "talov7/isp/modules/nuc_t.hpp"
#include "talov7/isp/modules/second_calibration.hpp"
#include "talov7/isp/modules/second_correction.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

/// Four pixels. Drift entry i adds i, and NUC-T entry i is 4000 + i.
class TemperatureChain : public IspTest {
 protected:
  // The files must exist before a module or stage is initialised, since that is when the tables
  // are loaded. A gain of 16384 stands for 1, so the drift step only adds its offset.
  TemperatureChain() {
    setUpRecords(4, 1);
    writeFile(configer.kt_path, Samples(1201, 16384));
    writeFile(configer.bt_path, ramp(1201));
    writeFile(configer.nuc_t_path, ramp(8192, 4000));
  }

  // Works only for modules initialised from `temp_frame1` to `temp_frame2`. It expects a return of
  // 0 even where a table is missing; those tests recognise the failure by an output of zeros.
  static Samples process(int (*module)(isp_module_handle_t*, int), isp_module_handle_t& handle,
                         const Samples& input) {
    fill(temp_frame1, input);
    EXPECT_EQ(module(&handle, 0), 0);
    return imageIn(temp_frame2);
  }

  const TQISPClientConfiger& configer = context.configer;
};

TEST_F(TemperatureChain, TheFocalPlaneReadingPicksTheDriftEntry) {
  ASSERT_EQ(init_ktbt_handle(temp_frame1, temp_frame2), 0);
  const struct {
    std::int16_t words[4];  // K_Temp, B_Temp, Address_CA, vtemp.
    int entry;
  } cases[] = {
      {{-4800, 5000, 2300, 8000}, 355}, {{-4800, 5000, 2300, 0}, 1200}, {{-4800, 5000, 2300, -1}, 0},
      {{0, 2301, 2300, 0}, 0},          {{0, 2302, 2300, 0}, 1},        {{0, 3500, 2300, 0}, 1199},
      {{0, 5000, 3000, 0}, 1094},
  };
  for (const auto& c : cases) {
    for (std::uint32_t id = 0; id < 4; ++id) setParam(ktbt_set_param, ktbt_handle, id, c.words[id]);
    // The samples are 0, so the gain has no effect and the output is the offset itself, which
    // equals the entry's index.
    EXPECT_THAT(process(ktbt_process, ktbt_handle, {0, 0, 0, 0}), Each(c.entry));
  }
}

TEST_F(TemperatureChain, DriftCompensationRoundsAndClampsWithTheCallersTables) {
  ASSERT_EQ(init_ktbt_handle(temp_frame1, temp_frame2), 0);
  EXPECT_EQ(getParam<std::uint16_t>(ktbt_get_param, ktbt_handle, 7), 2402);
  // Every entry is the same, so the result does not depend on which one is picked. 6000 × 17000 /
  // 16384 − 120 is 6105.6 and rounds to 6106; 100 would become −16 and is held at 0, and the large
  // samples stop at 16383.
  const Samples gains(1201, 17000);
  const std::vector<std::int16_t> offsets(1201, -120);
  ktbt_set_param(&ktbt_handle, 4, gains.data());
  ktbt_set_param(&ktbt_handle, 6, offsets.data());
  EXPECT_THAT(process(ktbt_process, ktbt_handle, {6000, 100, 16383, 65535}),
              ElementsAre(6106, 0, 16383, 16383));

  ktbt_priv_handle.bt_array = nullptr;
  ConsoleCapture console;
  // `temp_frame2` still holds the result of the call above, so the zeros show that the output was
  // cleared and not just left alone.
  EXPECT_THAT(process(ktbt_process, ktbt_handle, {6000, 100, 16383, 65535}), Each(0));
  EXPECT_THAT(console.take(), HasSubstr("/ktbt_cal] kt_array or bt_array is NULL\n"));
}

TEST_F(TemperatureChain, TheEnvironmentIsTakenOutOfTheSignal) {
  ASSERT_EQ(init_env_correct_handle(temp_frame1, temp_frame2), 0);
  // Before any parameter is set the signal passes unchanged, apart from the limit of 16383.
  EXPECT_THAT(process(env_correct_process, env_handle, {0, 1, 16383, 20000}),
              ElementsAre(0, 1, 16383, 16383));

  // The air's whole kelvins have the NUC value 1600, the reflection's 2238.
  const struct {
    std::uint32_t ems, tau;
    Samples expected;
    const char* line = "";
  } cases[] = {
      {8192, 16384, {0, 1762, 3764, 16383}},  // 2 in − 2238
      {16384, 8192, {0, 2400, 4402, 16383}},  // 2 in − 1600
      {8192, 8192, {0, 2562, 6566, 16383}},   // 4 in − 2238 − 2 × 1600
      {16384, 0, Samples(4)},
      {0, 16384, Samples(4), "new EMS is invalid"},
      {16385, 16384, Samples(4), "new EMS is invalid"},
      {16384, 16385, Samples(4), "new TAU is invalid"},
  };
  for (const auto& c : cases) {
    const std::uint32_t words[] = {c.ems, c.tau, 4815, 5120};
    for (std::uint32_t id = 0; id < 4; ++id) setParam(env_correct_set_param, env_handle, id, words[id]);
    ConsoleCapture console;
    EXPECT_EQ(process(env_correct_process, env_handle, {700, 2000, 3001, 10000}), c.expected);
    EXPECT_THAT(console.take(), HasSubstr(c.line));
  }
}

TEST_F(TemperatureChain, TheLookUpDropsTheLowestBitAndStaysInsideTheTable) {
  writeFile(configer.nuc_t_path, ramp(8192, 4370));
  init_nuc_t_handle(temp_frame1, temp_frame2);
  // The table has 8192 entries for 14-bit samples, so the index is half the sample: 9001 gives
  // entry 4500, which holds 8870. A sample of 65535 is held at the last entry, 8191.
  EXPECT_THAT(process(nuc_t_process, nuc_t_handle, {1, 9001, 16382, 65535}),
              ElementsAre(4370, 8870, 12561, 12561));

  const Samples own = ramp(8192);
  nuc_t_set_param(&nuc_t_handle, 0, own.data());
  EXPECT_THAT(process(nuc_t_process, nuc_t_handle, {0, 2, 5, 16383}), ElementsAre(0, 1, 2, 8191));

  const nuc_t_priv_handle_t empty;
  // A missing table is an error, but a count of zero succeeds even when every pointer is null.
  EXPECT_EQ(nuc_t_map(temp_frame1, &empty, 4, temp_frame2), -1);
  EXPECT_EQ(nuc_t_map(nullptr, nullptr, 0, nullptr), 0);
}

TEST_F(TemperatureChain, TheStagesDeliverTheMapAndKeepTheSecondCorrectionInStep) {
  context.fetchAlgorithmType = TQISPFetchKTBT | TQISPFetchENV | TQISPFetchNUC;
  TQISPKTBTPipline ktbt(context);
  TQISPENVPipline env(context);
  TQISPNUCPipline nuc(context);
  Samples map(4);
  nuc.setOutputTempBuffer(map.data());
  // This has to follow the construction of the stages, which set up the modules from the files;
  // the value must also reach the second correction, checked below.
  setParam(env_correct_set_param, env_handle, 0, 8192);
  fill(temp_frame1, {1245, 1246, 2245, 2645});

  // The calibration sees the signal before the compensation.
  const auto step = [] { EXPECT_EQ(temp_frame1[0], 1245); };
  EXPECT_EQ(runWithCalibration(ktbt, common_handle.cali_status.second_cali_status, step), 1);
  EXPECT_EQ(run(env, end.inputBuffer()), 1);
  ConsoleCapture console;
  EXPECT_EQ(run(nuc, end.inputBuffer()), 1);

  // The first pixel goes 1245 + 355 = 1600, then 2 × 1600 − 1600 = 1600, then 4000 + 1600 / 2 =
  // 4800. The printed temperature belongs to the last pixel: 6200 / 16 − 273.15 = 114.35.
  EXPECT_THAT(dumped("ktbt_output_0.bin"), ElementsAre(1600, 1601, 2600, 3000));
  EXPECT_THAT(dumped("env_output_0.bin"), ElementsAre(1600, 1602, 3600, 4400));
  EXPECT_THAT(map, ElementsAre(4800, 4801, 5800, 6200));
  EXPECT_EQ(dumped("nuc_t_output_0.bin"), map);
  EXPECT_THAT(console.take(), HasSubstr("center point temperature is 114.35 celcius\n"));
  EXPECT_EQ(second_correction_priv_handle.env_param.ems, 8192U);
  EXPECT_EQ(second_cal_default_bt_array[1200], 1200);
  EXPECT_EQ(getParam<std::int16_t>(second_calibration_get_param, *moduleAt(Slot::second_calibration), 0),
            -5365);

  // Without its table the stage has to stop the chain and leave the caller's map alone, which the
  // 7s make visible.
  nuc_t_destroy();
  std::fill(map.begin(), map.end(), 7);
  EXPECT_EQ(run(nuc), 2);
  EXPECT_THAT(map, Each(7));
}

TEST_F(TemperatureChain, NothingOfAnEarlierSetUpStandsInForAMissingOrShortFile) {
  { const TQISPKTBTPipline ktbt(context); }
  { const TQISPNUCPipline nuc(context); }
  // The two stages above have already loaded complete tables into global storage. The gain file
  // now has only two entries and the others are gone, so anything beyond those two entries must
  // read as 0 and not as the earlier contents.
  writeFile(configer.kt_path, Samples(2, 16384));
  std::filesystem::remove(configer.bt_path);
  std::filesystem::remove(configer.nuc_t_path);

  TQISPKTBTPipline ktbt(context);
  TQISPENVPipline env(context);
  TQISPNUCPipline nuc(context);
  EXPECT_EQ(run(ktbt), 2);
  EXPECT_THAT(Samples(kt_array, kt_array + 3), ElementsAre(16384, 16384, 0));
  EXPECT_THAT(second_cal_default_bt_array, Each(0));
  EXPECT_THAT(process(nuc_t_process, nuc_t_handle, {0, 1, 9000, 16383}), Each(0));
  ConsoleCapture console;
  // The environment step looks up its NUC values backwards in the NUC-T table. With that table
  // empty the search fails, and the output is zeros instead of a signal corrected with wrong
  // values.
  EXPECT_THAT(process(env_correct_process, env_handle, {0, 1, 9000, 16383}), Each(0));
  EXPECT_THAT(console.take(), HasSubstr("reverse calculate NUC value failed"));
}

}  // namespace
}  // namespace talov7::test
