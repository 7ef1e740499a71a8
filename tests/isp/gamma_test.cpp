/*
 * Checks the gamma module with its two sources of a curve: a table, blended in by strength through
 * the stage, and six knees, applied by the module alone. Both use the shared gamma_handle, so the
 * records are set up first.
 */
#include "talov7/isp/modules/gamma.hpp"

#include <cmath>

#include "isp/core/memory.hpp"
#include "isp/fixture.hpp"
#include "isp/stages/gamma_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;
using testing::HasSubstr;

using Gamma = IspTest;

TEST_F(Gamma, StageBlendsTheTableInByItsStrengthUntilTheTableIsFreed) {
  setUpRecords(4, 1);
  ASSERT_TRUE(allocate(gamma_table, kY14Levels));
  gamma_table[0] = 65535;
  gamma_table[1000] = 2001;
  gamma_table[16383] = 16000;
  Samples image = {0, 1000, 16383, 65535};
  TQISPGammaPipline stage(context);
  EXPECT_EQ(moduleAt(Slot::gamma), &gamma_handle);
  EXPECT_EQ(getParam<float>(gamma_get_param, gamma_handle, GAMMA_STRENGTH), 0);

  // Each result is input + strength x (table - input), limited to 0 to 16383 after the blend and
  // cut to a whole number. At 0.5, 1000 and 2001 give 1500.5, so 1500; at -1 they give -1, so 0.
  // Inputs above 16383 are read as 16383, and NAN gives 0.
  const std::pair<float, Samples> cases[] = {
      {0, {0, 1000, 16383, 16383}},
      {1, {16383, 2001, 16000, 16000}},
      {0.5, {16383, 1500, 16191, 16191}},
      {-1, {0, 0, 16383, 16383}},
      {NAN, {0, 0, 0, 0}},
  };
  for (const auto& [strength, expected] : cases) {
    setParam(gamma_set_param, gamma_handle, GAMMA_STRENGTH, strength);
    EXPECT_EQ(run(stage, image.data()), 1);
    EXPECT_EQ(imageIn(end.inputBuffer()), expected) << strength;
  }

  destory_gamma_handle();
  EXPECT_EQ(gamma_priv_handle.table, nullptr);
  EXPECT_EQ(run(stage, image.data()), 2);

  ConsoleCapture console;
  init_gamma_handle(image_frame1, image_frame2);
  EXPECT_EQ(gamma_process(&gamma_handle), 0);
  EXPECT_THAT(console.take(), HasSubstr("data is null"));

  const Samples own(kY14Levels, 7);
  // The module keeps the pointer itself, not a copy, so the table must outlive its use.
  EXPECT_EQ(gamma_set_param(&gamma_handle, GAMMA_TABLE, own.data()), 0);
  EXPECT_EQ(getParam<const Y14*>(gamma_get_param, gamma_handle, GAMMA_TABLE), own.data());
}

TEST_F(Gamma, KneesMakeACurveEvenWhenTheyFailTheirCheck) {
  setUpRecords(6, 1);
  fill(image_frame1, {100 * 16 + 15, 301 * 16, 512 * 16, 900 * 16, 16383, 65535});
  gamma_init(&gamma_handle, 0, &gamma_priv_handle, &common_handle, image_frame1, image_frame2, nullptr,
             nullptr);
  ConsoleCapture console;
  setParam(gamma_set_param, gamma_handle, GAMMA_ALL_KNEES, gamma_knees_t{256, 512, 512, 768, 768, 960});
  EXPECT_THAT(console.take(), HasSubstr("gamma parameters pass check!"));
  EXPECT_EQ(gamma_process(&gamma_handle), 0);
  // The curve works on sixteenths of a sample, dropping the low four bits. Level 301 lies 45 past
  // the first knee: 512 + 45 = 557. Level 900 gives 960 + 132 x 63 / 255, cut to 992.
  EXPECT_THAT(imageIn(image_frame2), ElementsAre(200 * 16, 557 * 16, 768 * 16, 992 * 16, 16368, 16368));

  // The last line now has no width.
  setParam(gamma_set_param, gamma_handle, GAMMA_X3, std::uint16_t{1023});
  EXPECT_THAT(console.take(), HasSubstr("librozid error"));
  EXPECT_EQ(gamma_process(&gamma_handle), 0);
  // Level 1023 now sits on the last knee and takes its height, 960. The failed check is reported,
  // but the value is stored all the same.
  EXPECT_EQ(image_frame2[4], 960 * 16);
  Samples knees;
  for (int id = 0; id < 6; ++id) knees.push_back(getParam<std::uint16_t>(gamma_get_param, gamma_handle, id));
  EXPECT_THAT(knees, ElementsAre(256, 512, 512, 768, 1023, 960));
}

}  // namespace
}  // namespace talov7::test
