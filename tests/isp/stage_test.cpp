/*
 * Tests the behaviour that stages inherit from their base: running a module, choosing its buffers,
 * dumping, passing the result on and stopping the chain. `AddingStage` makes the path visible,
 * because each stage that really ran raises every sample by 1. `run` gives 1 when the frame got
 * through and 2 when the chain stopped. The stages read the global frame buffers while they are
 * constructed, so the records are set up in `SetUp`, before any stage exists.
 */
#include "isp/stages/stage.hpp"

#include <algorithm>

#include "isp/fixture.hpp"
#include "isp/stages/hot_reverse_stage.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using testing::ElementsAre;

/// An ordinary stage, whose module adds 1 to every sample.
class AddingStage final : public TQISPPipline {
 public:
  explicit AddingStage(StageContext& context) : TQISPPipline(context, "AddingStage") {}

  int result = 0;
  // `&result` gives the handle a non-null private pointer. The module lambda reads `result`
  // directly, and a test clears `priv_handle` to stand for a module that is not set up.
  isp_module_handle_t handle = {0, &result, &common_handle, image_frame1, image_frame2};

 private:
  Outcome work() override {
    context().handOver.offer(common_handle.cali_status.k_cali_status, "prepare");
    const ModuleStep step = {
        .label = "add", .handleName = "add", .dump = {TQISPFetchDDE, "add"}, .needsInput = true};
    return runModule(handle, step, [this] {
      if (handle.input_data == nullptr || handle.output_data == nullptr) return -1;
      for (std::size_t i = 0; i < imageSamples(); ++i) handle.output_data[i] = handle.input_data[i] + 1;
      // The result is returned after the samples are written, so a module made to fail has already
      // changed its output buffer.
      return result;
    });
  }
};

class Stage : public IspTest {
 protected:
  void SetUp() override {
    // With the clock driven by the test, the elapsed time in the console output is a fixed
    // 0.000000s.
    Clock::drive();
    setUpRecords(16, 8);
  }

  Samples input = ramp(128);
};

TEST_F(Stage, PrintsDumpsAndHandsOnAcrossABypassedStage) {
  AddingStage first(context);
  AddingStage second(context);
  first.setInputBuffer(input.data());
  first.setNextObject(&second);
  second.setNextObject(&end);
  // This makes `second` the bypassed stage: it never gets an output buffer, and `end` receives the
  // buffer of `first` with only 1 added.
  second.setPreviousExcuteType(1);
  context.fetchAlgorithmType = TQISPFetchDDE;
  context.fetchCount = 2;

  ConsoleCapture console;
  EXPECT_EQ(first.run(), 1);
  // `ramp(128)` holds each sample's own index, so the printed 100 and 101 are sample 100 before
  // and after the module.
  EXPECT_EQ(console.take(), "add.input_data=100\nISP(add)seconds: 0.000000s\nadd.output_data=101\n");
  EXPECT_EQ(end.inputBuffer(), image_frame2);
  EXPECT_EQ(imageIn(image_frame2), ramp(128, 1));
  EXPECT_EQ(second.outputBuffer(), nullptr);
  EXPECT_EQ(dumped("add_input_2.bin"), input);
  EXPECT_EQ(dumped("add_output_2.bin"), ramp(128, 1));
}

/// Three ordinary stages on the same pair of buffers, handed the input.
struct ThreeStages {
  ThreeStages(StageContext& context, TQISPPipline& end, Samples& input)
      : first(context), second(context), third(context) {
    first.setNextObject(&second);
    second.setNextObject(&third);
    third.setNextObject(&end);
    // Both buffers start with a value that is neither the input nor a result, so leftovers cannot
    // pass for a stage's output.
    std::fill_n(image_frame1, 128, 7);
    std::fill_n(image_frame2, 128, 7);
    first.setInputBuffer(input.data());
  }

  AddingStage first;
  AddingStage second;
  AddingStage third;
};

TEST_F(Stage, ModulesOnOnePairOfBuffersTakeTurnsAndKeepTheirOwn) {
  ThreeStages stages(context, end, input);
  auto& [first, second, third] = stages;

  EXPECT_EQ(first.run(), 1);
  EXPECT_EQ(first.outputBuffer(), image_frame2);
  EXPECT_EQ(second.outputBuffer(), image_frame1) << "its input is the buffer that it would write";
  EXPECT_EQ(end.inputBuffer(), image_frame2);
  EXPECT_EQ(imageIn(image_frame2), ramp(128, 3));
  // `second` ran from `image_frame2` to `image_frame1`, and `first` read the caller's input.
  // Afterwards each handle must show its own pair again, since the swap holds for a single run
  // only.
  for (const AddingStage* stage : {&first, &second, &third}) {
    EXPECT_EQ(stage->handle.input_data, image_frame1);
    EXPECT_EQ(stage->handle.output_data, image_frame2);
  }
}

TEST_F(Stage, AFailedModuleLeavesTheFrameBuffersAsIfEveryStageHadCopiedItsResult) {
  // A failed frame is answered from the frame buffers as they are.
  struct Case {
    const char* name;
    bool setUp;
    Samples first, second;
  };
  // The second stage leaves its result, the input plus 2, in `image_frame1`. If the third never
  // starts, `image_frame2` must hold that result too, not the older plus 1 of the first stage. If
  // the third fails after writing, `image_frame2` keeps its plus 3.
  for (const Case& failure : {Case{"not set up", false, ramp(128, 2), ramp(128, 2)},
                              Case{"failing", true, ramp(128, 2), ramp(128, 3)}}) {
    ThreeStages stages(context, end, input);
    stages.third.result = -1;
    if (!failure.setUp) stages.third.handle.priv_handle = nullptr;

    EXPECT_EQ(stages.first.run(), 2) << failure.name;
    EXPECT_EQ(imageIn(image_frame1), failure.first) << failure.name;
    EXPECT_EQ(imageIn(image_frame2), failure.second) << failure.name;
  }
}

TEST_F(Stage, EndsTheChainWithoutInputResultOrSetUp) {
  AddingStage stage(context);
  EXPECT_EQ(run(stage), 2);
  stage.result = -1;
  EXPECT_EQ(run(stage, input.data()), 2);
  stage.result = 0;
  stage.handle = {};
  EXPECT_EQ(run(stage), 2);
  EXPECT_EQ(end.frames, 0);
}

TEST_F(Stage, ACalibrationStepComesBeforeTheModuleAndAStrayFlagParksNothing) {
  AddingStage stage(context);
  CalibrationFlag& flag = common_handle.cali_status.k_cali_status;
  // The step changes the first sample from 0 to 50. The module then yields 51, not 1, which shows
  // that it read the input after the step.
  EXPECT_EQ(runWithCalibration(
                stage, flag, [&] { input[0] = 50; }, input.data()),
            1);
  EXPECT_EQ(image_frame2[0], 51);
  EXPECT_EQ(flag, 0);

  // Here the flag is raised with no calibration step to answer it, and the run must still finish.
  flag = 1;
  EXPECT_EQ(run(stage), 1);
}

TEST_F(Stage, HotReverseInvertsTheWholeSensorFrameInPlace) {
  context.configer.frameWidth = 4;
  context.configer.frameHeight = 1;
  setUpRecords(2, 1);
  fill(raw_frame, {0, 16383, 16384, 7});
  TQISPHotReversePipline stage(context);
  // The sensor frame has 4 samples, more than the 2 × 1 image, and the stage is told to invert 3.
  // Each becomes 16383 minus itself, so 16384 gives −1 and wraps to 65535, while the fourth keeps
  // its 7.
  stage.setPixelNum(3);

  EXPECT_EQ(run(stage), 1);
  EXPECT_THAT(Samples(raw_frame, raw_frame + 4), ElementsAre(16383, 0, 65535, 7));
  EXPECT_EQ(end.inputBuffer(), raw_frame);
}

TEST_F(Stage, HotReverseAfterNoiseReductionTakesItsInputNotAStaleBuffer) {
  // The 9999 marks a buffer that the stage must neither read nor write. The result has to come
  // from the handed input and land in `temp_frame1`.
  fill(image_frame2, Samples(128, 9999));
  TQISPHotReversePipline stage(context);
  stage.setAfterSnr(true);

  EXPECT_EQ(run(stage, input.data()), 1);
  EXPECT_EQ(imageIn(temp_frame1), ramp(128, 16383, -1));
  EXPECT_EQ(imageIn(image_frame2), Samples(128, 9999));
  EXPECT_EQ(end.inputBuffer(), temp_frame1);
}

}  // namespace
}  // namespace talov7::test
