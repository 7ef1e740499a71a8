/*
 * Turns, mirrors and flips a frame of two rows by three columns, through the module's parameter,
 * its configuration and its stage. Each type given is added to totals in the global
 * `transform_priv_handle`, and processing applies these totals to the untouched input, not to the
 * previous result. The expected frames therefore depend on the order of the steps before them.
 */
#include "talov7/isp/modules/transform.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/image_handle_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

class Transform : public IspTest {
 protected:
  /// The frame 1 2 3 / 4 5 6, with these members in the module's section.
  void setUpFrame(const std::string& members = "") {
    setUpRecords(3, 2, R"({"transform": {"transform_v1": {)" + members + "}}}");
    fill(image_frame1, ramp(6, 1));
    // The totals are global, so without this a test would start from the turns of the one before.
    transform_priv_handle = {};
    ASSERT_EQ(init_transform_handle(image_frame1, image_frame2), 0);
  }

  static int give(std::uint8_t type) { return transform_set_param(&transform_handle, TRANSFORM_TYPE, &type); }

  /// Applies the module's state to a frame of a byte format, in place.
  static Bytes transformed(src_format_t format, Bytes frame) {
    // A copy carries the accumulated totals over while the module's own format stays as it was.
    transform_priv_handle_t params = transform_priv_handle;
    params.src_format = format;
    auto* buffer = reinterpret_cast<Y14*>(frame.data());
    isp_module_handle_t handle;
    transform_init(&handle, 0, &params, &common_handle, buffer, buffer, nullptr, nullptr);
    EXPECT_EQ(transform_process(&handle, 0), 0);
    return frame;
  }

  static Bytes asColours(const Samples& pixels) {
    Bytes bytes;
    for (const int pixel : pixels) {
      // Offsets keep the channels of the six pixels apart: pixel 6 becomes 6, 16, 26, and no value
      // occurs in two channels.
      for (const int channel : {0, 10, 20}) bytes.push_back(pixel + channel);
    }
    return bytes;
  }
};

TEST_F(Transform, TypesAccumulateAndApplyAsRotationMirrorFlip) {
  setUpFrame();
  // The second ROTATE_RIGHT shows the order. The totals become a half turn and a flip, giving 3 2
  // 1 / 6 5 4; turning the previous picture itself would give 4 5 6 / 1 2 3. A second MIRROR
  // cancels the first, and TRANSFORM_IDLE clears everything.
  const struct {
    transform_type_t type;
    Samples frame;
    int width;
  } steps[] = {
      {ROTATE_LEFT, {3, 6, 2, 5, 1, 4}, 2},    {ROTATE_180_DEGREE, {4, 1, 5, 2, 6, 3}, 2},
      {MIRROR, {1, 4, 2, 5, 3, 6}, 2},         {FLIP, {3, 6, 2, 5, 1, 4}, 2},
      {MIRROR, {6, 3, 5, 2, 4, 1}, 2},         {ROTATE_RIGHT, {3, 2, 1, 6, 5, 4}, 3},
      {MIRROR, {1, 2, 3, 4, 5, 6}, 3},         {ROTATE_RIGHT, {4, 1, 5, 2, 6, 3}, 2},
      {TRANSFORM_IDLE, {1, 2, 3, 4, 5, 6}, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(&step - steps);
    EXPECT_EQ(give(step.type), 0);
    // A number beyond the types is refused and leaves the current type alone.
    EXPECT_EQ(give(6), -1);
    EXPECT_EQ(getParam<std::uint8_t>(transform_get_param, transform_handle, TRANSFORM_TYPE), step.type);
    EXPECT_EQ(transform_process(&transform_handle, 0), 0);
    EXPECT_EQ(imageIn(image_frame2), step.frame);
    EXPECT_EQ(transform_priv_handle.transform_dst_frame_info.width, step.width);
    EXPECT_EQ(transform_priv_handle.transform_dst_frame_info.height, 6 / step.width);
    EXPECT_EQ(transformed(SRC_FMT_BGR888, asColours(ramp(6, 1))), asColours(step.frame));
  }
}

TEST_F(Transform, TurnedPairsShareTheirMeanColour) {
  setUpFrame();
  // Each pixel has a brightness and one of the two colour values, which alternate and are shared
  // by a pair.
  const Bytes frame = {1, 10, 2, 110, 3, 20, 4, 120, 5, 40, 6, 140};
  EXPECT_EQ(transformed(SRC_FMT_YUV422, frame), frame);
  give(ROTATE_RIGHT);
  // Pixels 4 and 1 come from different pairs, so their new pair takes (20 + 10) / 2 = 15 and (120
  // + 110) / 2 = 115.
  EXPECT_THAT(transformed(SRC_FMT_YUV422, frame), ElementsAre(4, 15, 1, 115, 5, 25, 2, 125, 6, 30, 3, 130));
}

TEST_F(Transform, SurvivesAnyStateOfTheConfigurationFile) {
  // A mirror status of 2 does not mirror: the expected frame is merely flipped.
  setUpFrame(R"("total_mirror_status": 2, "total_flip_status": 1, "current_transform_type": "FLIP")");
  EXPECT_EQ(transform_priv_handle.current_transform_type, 4U);
  EXPECT_EQ(transform_process(&transform_handle, 0), 0);
  EXPECT_THAT(imageIn(image_frame2), ElementsAre(4, 5, 6, 1, 2, 3));

  // A total outside the known turns is reported at each level, yet the call returns 0, with zeros
  // in the output and the width unturned.
  setUpFrame(R"("total_rotate_status": 5)");
  ConsoleCapture console;
  EXPECT_EQ(transform_process(&transform_handle, 0), 0);
  EXPECT_THAT(console.take(),
              AllOf(HasSubstr("total rotate status is wrong"), HasSubstr("transform_y14_data fail"),
                    HasSubstr("transform_according_src_format fail")));
  EXPECT_EQ(imageIn(image_frame2), Samples(6));
  EXPECT_EQ(transform_priv_handle.transform_dst_frame_info.width, 3);

  setUpFrame(R"("src_format": "SRC_FMT_RGB888")");
  EXPECT_EQ(transform_process(&transform_handle, 0), -1) << "the frame buffers hold two bytes a pixel";
}

TEST_F(Transform, StageAddsItsTypeOnEveryFrameAndHandsOnTheResult) {
  setUpFrame();
  TQISPImageHandlePipline stage(context);
  EXPECT_EQ(moduleAt(Slot::transform), &transform_handle);
  // The stage numbers its types differently from the module: 4 mirrors here but is FLIP there.
  // Both 0 and 5 bring back the original frame.
  const std::pair<int, Samples> frames[] = {
      {1, {4, 1, 5, 2, 6, 3}}, {1, {6, 5, 4, 3, 2, 1}}, {0, {1, 2, 3, 4, 5, 6}}, {3, {3, 6, 2, 5, 1, 4}},
      {2, {4, 1, 5, 2, 6, 3}}, {5, {1, 2, 3, 4, 5, 6}}, {4, {3, 2, 1, 6, 5, 4}},
  };
  for (const auto& [type, expected] : frames) {
    stage.setImageHandleType(static_cast<TQISPTransformType>(type));
    EXPECT_EQ(run(stage), 1);
    EXPECT_EQ(imageIn(end.inputBuffer()), expected) << type;
  }
  destroy_transform_handle();
  EXPECT_EQ(run(stage), 2);
}

}  // namespace
}  // namespace talov7::test
