/*
 * Checks the three utility classes that choose an operation by a selector, and the singleton that
 * hands them out. Each selector test runs small inputs through the numbered choices and compares
 * whole buffers or result fields. Output buffers start as zeros, so they also show which elements
 * a call left alone. An unknown selector still returns 0, while a missing handle or output returns
 * -1.
 */
#include "talov7/ir/ir_util.hpp"

#include "ir/fixtures.hpp"

namespace talov7::test {
namespace {

TEST(CommonIRUtil, AllThreadsGetTheSameObjects) {
  // The capture must start before the first `get_instance`, or the constructor's line would be
  // missing from the text compared at the end.
  ConsoleCapture console;
  std::vector<void*> utils(9);
  // Each thread writes only its own slot, so the vector needs no lock. Threads 0, 3 and 6 ask for
  // the same type and must get the same pointer.
  inParallel(9, [&](int i) { utils[i] = CommonIRUtil::get_instance()->instanceByType(UtilType{i % 3}); });
  for (int i = 0; i < 9; ++i) EXPECT_EQ(utils[i], utils[i % 3]);
  EXPECT_THAT(utils, testing::Each(testing::NotNull()));
  EXPECT_EQ(CommonIRUtil::get_instance()->instanceByType(UtilType{3}), nullptr);

  CommonIRUtil::get_instance()->delete_all_instances();
  EXPECT_NE(CommonIRUtil::get_instance()->instanceByType(UtilType::kRIRudovUtil), utils[0]);
  EXPECT_STREQ(static_cast<RIRudovUtil*>(utils[0])->version_get(), "librirudov 0.3.0");
  // The constructor's line appears once, although nine threads raced for the singleton and its
  // objects were deleted in between.
  EXPECT_EQ(console.take(), "CommonIRUtil() excute\nlibrirudov 0.3.0\n");
}

TEST(RIRudovUtil, TheSelectorPicksTheConversion) {
  const Words source{0x2010, 0x8030, 0x8080};  // The bytes 16, 32, 48, 128, 128, 128.
  // The row number is the selector. Row 0 shifts each word right by two bits, so 0x2010 becomes
  // 0x0804, the bytes 4 and 8. Row 7 swaps the outer bytes of each triple. Row 9 splits the source
  // by the lengths 1 and 2 in the handle: 16 goes to `out[0]`, and 32 and 48 go to `out[3]`
  // onwards.
  const Bytes expected[] = {
      {4, 8, 12, 32, 0, 0},           {127, 255, 0, 0, 0, 0},      {127, 127, 127, 255, 255, 255},
      {127, 128, 128, 255, 128, 128}, {16, 80, 128, 88, 0, 0},     {16, 53, 0, 48, 85, 0},
      {0, 100, 0, 128, 128, 128},     {48, 32, 16, 128, 128, 128}, {0, 0, 0, 0, 0, 0},
      {16, 0, 0, 32, 48, 0},          {0, 0, 0, 0, 0, 0},
  };
  for (int selector = 0; selector < std::ssize(expected); ++selector) {
    Bytes out(6);
    const IR_Parse_handle_t handle{source.data(), out.data(), 2, source.data(), 1, 2, out.data(), &out[3]};
    EXPECT_EQ(RIRudovUtil().conver_data(&handle, IR_Data_Convert_t{selector}), 0);
    EXPECT_EQ(out, expected[selector]) << selector;
  }
  EXPECT_EQ(RIRudovUtil().conver_data(nullptr, IR_Data_Convert_t::kY14ToY8), -1);
}

TEST(VADozaessUtil, TheSelectorPicksTheTransform) {
  const Words source{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // A 3 x 2 frame fills six words at two bytes a pixel, or all nine at three bytes a pixel, which
  // is why format 4 copies the whole source and format 1 leaves three zeros.
  const auto run = [&](int type, int format) {
    Words out(9);
    const IR_Process_handle_t handle{source.data(), out.data(), 3, 2};
    EXPECT_EQ(VADozaessUtil().transformData_data(&handle, IR_PROCESS_TRANSFORM_TYPE{type},
                                                 IR_PROC_src_fmt_t{format}),
              0);
    return out;
  };
  EXPECT_EQ(run(-1, 4), source);
  EXPECT_EQ(run(-1, 1), (Words{1, 2, 3, 4, 5, 6, 0, 0, 0}));
  // The frame's rows are 1 2 3 and 4 5 6. In order: a quarter turn left, a quarter turn right, a
  // half turn, a left-right mirror, a top-bottom flip, and an unknown type that writes nothing.
  const int firstTwo[][2] = {{3, 6}, {4, 1}, {6, 5}, {3, 2}, {4, 5}, {0, 0}};
  for (int type = 0; type < 6; ++type) {
    const Words out = run(type, 0);
    EXPECT_THAT(firstTwo[type], testing::ElementsAre(out[0], out[1])) << type;
  }
  const IR_Process_handle_t noOutput{source.data(), nullptr, 3, 2};
  EXPECT_EQ(VADozaessUtil().transformData_data(&noOutput, IR_PROCESS_TRANSFORM_TYPE::kCopy, {}), -1);
}

TEST(RUZuzeUtil, TheSelectorPicksTheQuery) {
  const Words frame(5 * 4, 4800);
  const IR_Temp_Param param{frame.data(), {1, 0}, {4, 3}, 5, 4, 3, 2};
  const RUZuzeUtil util;
  IR_TempInfo_t info;
  EXPECT_EQ(util.get_temp(&param, IR_Get_Temp_Type{5}, &info), 0);
  EXPECT_EQ(util.get_temp(&param, IR_Get_Temp_Type::kPoint, &info), 0);
  EXPECT_EQ(info.point, 4800);
  EXPECT_EQ(info.maximum, 0);
  EXPECT_EQ(util.get_temp(&param, IR_Get_Temp_Type::kLine, &info), 0);
  // All samples are equal, so the position shows that the last one visited wins a tie: the line's
  // end here, and below the far corner of the 3 x 2 rectangle that starts at (1, 0).
  EXPECT_EQ(info.maximum_position, (ir::PixelPoint{4, 3}));
  EXPECT_EQ(util.get_temp(&param, IR_Get_Temp_Type::kRect, &info), 0);
  EXPECT_EQ(info.maximum_position, (ir::PixelPoint{3, 1}));
  EXPECT_EQ(util.get_temp(&param, IR_Get_Temp_Type::kPoint, nullptr), -1);

  // Half of 400 K and half of 300 K read as 360.29 K.
  const Words clear(ruzuze::kTauTableSize, 16384);
  float object = 0;
  // A table entry of 16384 is a transmission of 1, so only `ems` mixes the object with its
  // surroundings. The reading of 87.14 °C is 360.29 K, and undoing the mix gives 400 K, or 126.85
  // °C.
  EXPECT_EQ(RUZuzeUtil::ir_temp_correct(1, 0.5F, 0.2F, 26.85F, 0, clear.data(), 0, 87.14F, &object), 0);
  EXPECT_NEAR(object, 126.85, 0.02);
}

}  // namespace
}  // namespace talov7::test
