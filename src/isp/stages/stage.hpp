#pragma once

// What all stages have in common, written once. See docs/isp_modules.md.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "isp/core/hand_over.hpp"
#include "isp/core/registry.hpp"
#include "isp/core/samples.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/platform/clock.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

/// All that the stages know of the client. It outlives them, and the `StateLock` guards it.
class TQISPPipline;

struct StageContext {
  TQISPClientConfiger configer;
  float zoomRate = 1;
  std::uint64_t ddeLevel = 0;

  /// The stages that dump their buffers in this frame, and the number that the files get.
  std::uint64_t fetchAlgorithmType = 0;
  std::uint64_t fetchCount = 0;

  CalibrationHandOver handOver;

  /// The offset-code stage's flag. It lives here because a calibration may outlast the stage.
  CalibrationFlag ooc_calibrating = 0;

  /// Where the images lie that `image_frame1` and `image_frame2` hold for the readers of a failed frame. The
  /// stages hand their buffers on rather than copy their results into those two, but a failed frame is
  /// answered from the buffers as they are, so a stage that fails puts these images back there first.
  struct ImageCopies {
    const Y14* first = nullptr;
    const Y14* second = nullptr;
    /// The frame buffers and image size that these were noted for: a set-up frees those of the one before.
    const Y14* frames[2] = {};
    std::size_t samples = 0;
  } copies;

  /// The stage that failed last in this frame, if any.
  const TQISPPipline* failed = nullptr;
};

/// Prints "ISP(<label>)seconds: …s" when it ends. With a silenced console it does not even read the clock.
class StageTimer {
 public:
  explicit StageTimer(const char* label);
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;
  ~StageTimer();

 private:
  const char* label_;
  std::optional<Clock::TimePoint> start_;
};

/// One link of a chain. A stage is made, run and dropped on the ISP queue under the `StateLock`. It sets its
/// modules up in its constructor and does its part of a frame in `work`.
class TQISPPipline {
 public:
  /// The results of `run`.
  static constexpr int kChainEnded = 1;
  static constexpr int kModuleFailed = 2;

  /// The values of `previousExcuteType`.
  static constexpr std::uint64_t kRun = 0;
  static constexpr std::uint64_t kBypass = 1;

  TQISPPipline(const TQISPPipline&) = delete;
  TQISPPipline& operator=(const TQISPPipline&) = delete;
  virtual ~TQISPPipline();

  /// Runs this stage and the rest of its chain.
  int run();

  /// The links own nothing.
  TQISPPipline* nextObject() const { return next_; }
  void setNextObject(TQISPPipline* stage) { next_ = stage; }
  TQISPPipline* previousObject() const { return previous_; }
  void setPreviousObject(TQISPPipline* stage) { previous_ = stage; }

  std::uint64_t previousExcuteType() const { return previousType_; }
  void setPreviousExcuteType(std::uint64_t type) { previousType_ = type; }

  /// What the previous stage handed over.
  Y14* inputBuffer() const { return input_; }
  void setInputBuffer(Y14* buffer) { input_ = buffer; }

  /// What this stage last produced; null until then.
  Y14* outputBuffer() const { return output_; }
  void setOutputBuffer(Y14* buffer) { output_ = buffer; }

  /// Writes an image to a file of the debug folder, if it can.
  void saveBufferToFileWithName(const std::string& name, const void* bufferData) const;

 protected:
  /// How a stage's work on a frame ended: `produced(buffer)`, `Outcome::passed` or `Outcome::failed`.
  enum class Outcome {
    produced,  ///< The output buffer goes to the next stage.
    passed,    ///< The input buffer goes to the next stage.
    failed,    ///< The chain ends here.
  };

  /// The files of a debug data fetch: "<prefix>_input_<n>.bin" and "<prefix>_output_<n>.bin".
  struct Dump {
    TQISPFetchAlgorithmType bit{};
    const char* prefix = nullptr;
  };

  /// How `runModule` treats a module.
  struct ModuleStep {
    const char* label;                 ///< Of the timing line.
    const char* handleName = nullptr;  ///< As in "bc_handle.input_data=…"; null for no such lines.
    Dump dump = {};
    bool needsInput = false;    ///< Fail without an input buffer, rather than run on the module's own input.
    bool resultInInput = true;  ///< Whether a failed frame finds the result in the module's own input too.
  };

  /// Stages are made on the records of a set-up, which frees the frame buffers of the one before.
  TQISPPipline(StageContext& context, const char* className) : context_(context), className_(className) {
    context_.copies = {image_frame1, image_frame2, {image_frame1, image_frame2}, imageSamples()};
  }

  virtual Outcome work() = 0;

  /// What the next stage gets while this one is bypassed. Null leaves its input as it is.
  virtual Y14* bypassBuffer() const { return input_; }

  StageContext& context() const { return context_; }

  /// Whether there is an input, and frame buffers of the size that the stage made its own for.
  bool hasFrameOf(ImageSize size) const {
    return input_ != nullptr && image_frame1 != nullptr && image_frame2 != nullptr &&
           size.width == common_handle.width && size.height == common_handle.height;
  }

  Outcome produced(Y14* buffer) {
    output_ = buffer;
    return Outcome::produced;
  }

  /// Hands the input on as this stage's result, which a failed frame finds in both frame buffers, as when
  /// a module that writes nothing was handed a copy of the input in its output buffer.
  Outcome producedUnchanged() {
    keepFor(image_frame1, input_);
    keepFor(image_frame2, input_);
    return produced(input_);
  }

  /// Notes that a failed frame finds `image` in `buffer`, when that is `image_frame1` or `image_frame2`.
  void keepFor(const Y14* buffer, const Y14* image) const;

  /// The whole work of an ordinary stage: runs `process` between the sample lines, under the timer, dumps the
  /// buffers and produces the module's output. It fails when `process` does or the module is not set up.
  ///
  /// The module works on the stage's input where there is one, rather than on a copy of it in the buffers
  /// that it was set up on. Its output goes to the output buffer of its set-up or, when that is the input, to
  /// the input buffer of its set-up, so that two modules on the same pair of buffers take turns. The handle
  /// keeps its own buffers.
  Outcome runModule(isp_module_handle_t& handle, const ModuleStep& step, const std::function<int()>& process);

  bool isFetching(TQISPFetchAlgorithmType bit) const { return (context_.fetchAlgorithmType & bit) != 0; }

  /// While the bit is set, writes an image as "<name>_<n>.bin", or a pair of them.
  void dump(TQISPFetchAlgorithmType bit, const char* name, const void* image) const;
  void dump(Dump files, const void* input, const void* output) const;

 private:
  /// Points a module at the buffers of this frame's run, and back at its own when it goes.
  class HandedOn {
   public:
    HandedOn(isp_module_handle_t& handle, Y14* input);
    HandedOn(const HandedOn&) = delete;
    HandedOn& operator=(const HandedOn&) = delete;
    ~HandedOn();

    Y14* ownInput() const { return input_; }
    Y14* ownOutput() const { return output_; }

   private:
    isp_module_handle_t& handle_;
    Y14* input_;
    Y14* output_;
  };

  int handOn(Y14* buffer);

  StageContext& context_;
  const char* className_;
  TQISPPipline* next_ = nullptr;
  TQISPPipline* previous_ = nullptr;
  Y14* input_ = nullptr;
  Y14* output_ = nullptr;
  std::uint64_t previousType_ = kRun;
};

}  // namespace talov7::isp
