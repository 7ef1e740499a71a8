/*
 * Drives a chain of stages: `run` does one stage's work and calls the next through `handOn`, until
 * a stage fails or has no successor. Images travel as pointers, while `keepFor` notes in the
 * shared context where the images meant for the two frame buffers really lie. A failing stage has
 * `restoreCopies` turn these notes into real copies. `runModule` lends a module the chain's
 * buffers for one call and puts the handle back afterwards.
 */
#include "isp/stages/stage.hpp"

#include <cinttypes>
#include <tuple>

#include "platform/text.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::isp {

StageTimer::StageTimer(const char* label) : label_(label) {
  if (console::enabled()) start_ = Clock::now();
}

StageTimer::~StageTimer() {
  if (start_) console::log("ISP(%s)seconds: %fs", label_, toSeconds(Clock::now() - *start_));
}

TQISPPipline::~TQISPPipline() {
  console::log("dealloc = <%s: %p>", className_, static_cast<void*>(this));
}

namespace {

/// Puts the images that readers of a failed frame look for into `image_frame1` and `image_frame2`.
void restoreCopies(StageContext::ImageCopies& copies) {
  const std::size_t count = imageSamples();
  const StageContext::ImageCopies current = {image_frame1, image_frame2, {image_frame1, image_frame2}, count};
  // Notes made for other frame buffers or another image size may point to freed memory, so they
  // are dropped and nothing is copied.
  if (copies.frames[0] != image_frame1 || copies.frames[1] != image_frame2 || copies.samples != count) {
    copies = current;
    return;
  }
  // Each buffer holds the other's image. Copying either way first would destroy the source of the
  // second copy, so they are swapped in place.
  if (copies.first == image_frame2 && copies.second == image_frame1) {
    std::swap_ranges(image_frame1, image_frame1 + count, image_frame2);
  } else if (copies.first == image_frame2) {
    // The first image lies in `image_frame2`, so it is moved out before that buffer is
    // overwritten.
    copySamples(copies.first, image_frame1, count);
    if (copies.second != nullptr && copies.second != image_frame2)
      copySamples(copies.second, image_frame2, count);
  } else {
    // Here the second image may lie in `image_frame1`, so `image_frame2` is filled before
    // `image_frame1` is overwritten.
    if (copies.second != nullptr && copies.second != image_frame2)
      copySamples(copies.second, image_frame2, count);
    if (copies.first != nullptr && copies.first != image_frame1)
      copySamples(copies.first, image_frame1, count);
  }
  // Both buffers now hold their own images, so another call with these notes copies nothing.
  copies = current;
}

}  // namespace

int TQISPPipline::run() {
  if (previousType_ == kBypass) return handOn(bypassBuffer());
  const Outcome outcome = work();
  if (outcome == Outcome::failed) {
    // Only the failing stage gets here. The stages before it receive `kModuleFailed` from `handOn`
    // and return it unchanged, so `failed` keeps naming the culprit.
    context_.failed = this;
    if (image_frame1 != nullptr && image_frame2 != nullptr) restoreCopies(context_.copies);
    return kModuleFailed;
  }
  return handOn(outcome == Outcome::produced ? output_ : input_);
}

int TQISPPipline::handOn(Y14* buffer) {
  if (next_ == nullptr) return kChainEnded;
  if (buffer != nullptr) next_->input_ = buffer;
  return next_->run();
}

TQISPPipline::Outcome TQISPPipline::runModule(isp_module_handle_t& handle, const ModuleStep& step,
                                              const std::function<int()>& process) {
  if (!isSetUp(handle)) {
    process();  // For the module's own error line.
    return Outcome::failed;
  }
  if (step.needsInput && (input_ == nullptr || handle.input_data == nullptr)) return Outcome::failed;
  // Must come before `HandedOn` changes `handle.input_data`: the note is about the module's own
  // input buffer, which the chain no longer fills.
  if (step.needsInput) keepFor(handle.input_data, input_);

  // Lasts until the function returns, so the sample lines, dumps and notes below see the lent
  // buffers. The return value is formed before the handle gets its own buffers back.
  const HandedOn buffers(handle, input_);
  Y14* const own[] = {buffers.ownInput(), buffers.ownOutput()};
  const bool printsSamples = step.handleName != nullptr && console::enabled();
  if (printsSamples) console::log("%s.input_data=%d", step.handleName, probe(imageAt(handle.input_data)));
  int result = kOk;
  {
    const StageTimer timer(step.label);
    result = process();
  }
  if (printsSamples) console::log("%s.output_data=%d", step.handleName, probe(imageAt(handle.output_data)));
  dump(step.dump, handle.input_data, handle.output_data);
  if (handle.output_data != nullptr) {
    // The module's own output buffer may not be the one written. Set up from A to B and given B,
    // it writes A, so B is noted as standing for A. This note is made even if `process` failed,
    // the one for the own input only on success.
    keepFor(own[1], handle.output_data);
    if (result == kOk && step.resultInInput) keepFor(own[0], handle.output_data);
  }
  if (result != kOk) return Outcome::failed;
  return handle.output_data == nullptr ? Outcome::passed : produced(handle.output_data);
}

void TQISPPipline::keepFor(const Y14* buffer, const Y14* image) const {
  if (buffer == nullptr) return;
  if (buffer == image_frame1) context_.copies.first = image;
  if (buffer == image_frame2) context_.copies.second = image;
}

TQISPPipline::HandedOn::HandedOn(isp_module_handle_t& handle, Y14* input)
    : handle_(handle), input_(handle.input_data), output_(handle.output_data) {
  if (input == nullptr || handle.input_data == nullptr) return;
  handle.input_data = input;
  // Set up from A to B and given B, the module reads B and writes A, so it does not overwrite its
  // input while reading it.
  if (handle.output_data == input) handle.output_data = input_;
}

TQISPPipline::HandedOn::~HandedOn() {
  handle_.input_data = input_;
  handle_.output_data = output_;
}

void TQISPPipline::dump(TQISPFetchAlgorithmType bit, const char* name, const void* image) const {
  if (isFetching(bit))
    saveBufferToFileWithName(formatText("%s_%" PRIu64 ".bin", name, context_.fetchCount), image);
}

void TQISPPipline::dump(Dump files, const void* input, const void* output) const {
  if (!isFetching(files.bit)) return;
  dump(files.bit, formatText("%s_input", files.prefix).c_str(), input);
  dump(files.bit, formatText("%s_output", files.prefix).c_str(), output);
}

void TQISPPipline::saveBufferToFileWithName(const std::string& name, const void* bufferData) const {
  const std::optional<Path> folder = ISPCalFetchDataBoxDir(context_.configer.gainHigh);
  if (!folder || bufferData == nullptr) return;
  // The length is that of a whole image, so `bufferData` must hold at least `imageSamples()`
  // samples.
  const std::span bytes(static_cast<const std::uint8_t*>(bufferData), imageSamples() * sizeof(Y14));
  // The result is ignored so that a failed debug write does not fail the frame.
  std::ignore = files::replace(*folder / name, bytes);
}

}  // namespace talov7::isp
