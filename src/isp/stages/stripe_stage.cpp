/*
 * Removes the stripes along one axis, with a `Kind` record supplying the names, functions and
 * module handle that differ between rows and columns. A frame goes to the module through
 * `runModule` or to the kernels, as `useKernels_` says. On the kernel path `calibrationIsDue`
 * picks the frames to correct, and the others are handed on unchanged.
 */
#include "isp/stages/stripe_stage.hpp"

#include "talov7/isp/modules/hbc.hpp"
#include "talov7/isp/modules/vbc.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

// The function types are taken from the hbc functions, so the vbc functions must keep the same
// signatures to fit in.
struct StripeStage::Kind {
  const char* className;
  Axis axis;
  decltype(&hbc_cal) addOffsets;
  const char* kernelLabel;
  const char* inputDump;
  const char* outputDump;
  isp_module_handle_t* handle;
  decltype(&hbc_process) process;
  ModuleStep moduleStep;
};

const StripeStage::Kind& StripeStage::kindOf(Axis axis) {
  // The records are static because each stage keeps a reference to one in `kind_`. They hold the
  // address of the module handle, not a copy, so a later set-up of the module is seen.
  static constexpr Kind kRows = {
      .className = "TQISPHBCPipline",
      .axis = Axis::rows,
      .addOffsets = hbc_cal,
      .kernelLabel = "hbc GPU",
      .inputDump = "hbc_input",
      .outputDump = "hbc_output",
      .handle = &hbc_handle,
      .process = hbc_process,
      .moduleStep = {.label = "hbc",
                     .handleName = "hbc_handle",
                     .dump = {TQISPFetchHBC, "hbc"},
                     .needsInput = true},
  };
  static constexpr Kind kColumns = {
      .className = "TQISPVBCPipline",
      .axis = Axis::columns,
      .addOffsets = vbc_cal,
      .kernelLabel = "vbc GPU",
      .inputDump = "vbc_input",
      .outputDump = "vbc_output",
      .handle = &vbc_handle,
      .process = vbc_process,
      .moduleStep = {.label = "vbc",
                     .handleName = "vbc_handle",
                     .dump = {TQISPFetchVBC, "vbc"},
                     .needsInput = true},
  };
  return axis == Axis::rows ? kRows : kColumns;
}

// `size_` is declared before `offsets_` in the class and so already set when `lineCount` uses it.
// Keep that order.
StripeStage::StripeStage(StageContext& context, Axis axis)
    : TQISPPipline(context, kindOf(axis).className), kind_(kindOf(axis)), offsets_(lineCount(axis, size_)) {
  readStripeParams(Config::load(), axis, params_);
}

TQISPPipline::Outcome StripeStage::work() {
  if (!useKernels_) {
    return runModule(*kind_.handle, kind_.moduleStep, [this] { return kind_.process(kind_.handle); });
  }
  if (!hasFrameOf(size_) || !scratch_ || !offsets_) return Outcome::failed;
  if (calibrationIsDue(frameCount_, params_)) return correctWithKernels();

  // Nothing is corrected in this frame, so the same image is dumped as input and as output.
  dump(kind_.moduleStep.dump, inputBuffer(), inputBuffer());
  keepFor(image_frame1, inputBuffer());
  return produced(inputBuffer());
}

TQISPPipline::Outcome StripeStage::correctWithKernels() {
  const std::span input = imageAt(inputBuffer());
  const std::span output = imageAt(image_frame2);
  // Now, because in the chain the output replaces the input.
  dump(kind_.moduleStep.dump.bit, kind_.inputDump, input.data());
  {
    const StageTimer timer(kind_.kernelLabel);
    // Offsets are worked out from the whole input before any are added, and `addOffsets` then
    // applies them to that same input.
    stripeOffsets(kind_.axis, input, offsets_.span(), size_, params_.medium_filter_num, limitsOf(params_),
                  scratch_);
    kind_.addOffsets(input, offsets_.span(), output, size_);
  }
  console::log("%s output %d", kind_.moduleStep.label, probe(output));
  dump(kind_.moduleStep.dump.bit, kind_.outputDump, output.data());
  // The result replaces what both frame buffers stood for, so a later failure copies it into
  // `image_frame1` and leaves `image_frame2` alone.
  keepFor(image_frame1, image_frame2);
  keepFor(image_frame2, image_frame2);
  return produced(image_frame2);
}

}  // namespace talov7::isp
