// talov7-bench: what a frame costs, in all and stage by stage, and how long the first one takes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <talov7/client/client.hpp>
#include <talov7/isp/isp_client.hpp>
#include <talov7/platform/console.hpp>
#include <talov7/platform/main_loop.hpp>
#include <talov7/platform/sandbox.hpp>
#include <talov7/sim/camera.hpp>
#include <talov7/support/palette.hpp>

namespace {

using namespace talov7;

constexpr int kWidth = sim::kImageWidth;
constexpr int kHeight = sim::kImageHeight;

/// The labels under which the stages print their times, in the order of the two chains.
constexpr const char* kStages[] = {"hot reverse", "crop",    "kbc",     "blurred screen",    "dpc",
                                   "rmvc",        "hbc GPU", "vbc GPU", "tnr GPU",           "snr GPU",
                                   "ktbt",        "env",     "nuc",     "detailExtract GPU", "agc",
                                   "dde",         "bc",      "pseudo"};

/// Completes a step that the main thread waits for in `MainLoop::run`.
void resume(bool success, const std::optional<Error>& error = std::nullopt) {
  if (!success) {
    std::fprintf(stderr, "talov7-bench: %s\n",
                 error ? error->localizedDescription().c_str() : "a step failed");
    std::exit(EXIT_FAILURE);
  }
  MainLoop::stop();
}

/// Runs the main loop until the SDK has delivered a picture; the raw frame that arrived last.
Data awaitPicture() {
  struct Observer : TQISPImageHandleInterface, std::enable_shared_from_this<Observer> {
    void didReceivedImageData(const Data& frame) override {
      Queue::main().async([self = shared_from_this(), frame] { self->raw = frame; });
    }
    void didReceivedSolvedImage(const Image&, const Data&, const Data&, const Data&, const Data&) override {
      Queue::main().async([self = shared_from_this()] {
        if (!self->raw.empty() && !std::exchange(self->done, true)) MainLoop::stop();
      });
    }
    Data raw;
    bool done = false;
  };
  const auto observer = std::make_shared<Observer>();
  TQClient::client().addParamObserver(observer);
  MainLoop::run();
  return observer->raw;
}

void stopAndUnplug(sim::Camera& camera) {
  TQClient::client().stopStream(resume);
  MainLoop::run();
  camera.unplug();
  MainLoop::runOnce();
}

/// Two seconds of the default scene with its waving hand. It leaves the ISP set up for that camera in high
/// gain, with fresh offsets and spatial noise reduction on.
std::vector<Data> recordFrames() {
  const auto camera = sim::Camera::make();
  camera->plugIn();
  TQClient::client().startStream(resume);
  MainLoop::run();
  TQClient::client().openShutter([](bool done) { resume(done); });
  MainLoop::run();
  std::vector<Data> frames;
  while (frames.size() < 50) frames.push_back(awaitPicture());
  stopAndUnplug(*camera);
  TQISPClient::ispClient().setSnrOpened(true);
  return frames;
}

/// The recording, over and over.
class Frames {
 public:
  const Data& next() {
    if (frames_.empty()) frames_ = recordFrames();
    return frames_[position_++ % frames_.size()];
  }

 private:
  std::vector<Data> frames_;
  std::size_t position_ = 0;
};

Data rotate(const Data& samples) {
  return TQISPClient::ispClient().y16RotateWithWidth(kWidth, kHeight, TQISPTransformType::rotateRight90,
                                                     samples);
}

Data colour(const Data& image, const Data& map) {
  return TQISPClient::ispClient().convertIRWithPseudoRGBABuffer(
      kHeight, kWidth, image.samples(), map.samples(), paletteOfMode(TQPseudoMode::iron), 0, 1000);
}

/// From a raw frame to upright RGBA pixels and the temperature map that goes with them.
void frameRoad(benchmark::State& state, Frames* frames) {
  frames->next();
  for ([[maybe_unused]] auto iteration : state) {
    Data pixels;
    TQISPClient::runISPWithRawData(frames->next(), [&](const Data& image, const Data& map, const Data&) {
      pixels = colour(rotate(image), rotate(map));
    });
    if (pixels.size() != 4 * kWidth * kHeight) state.SkipWithError("the ISP gave no picture");
  }
}

/// One stage's share of a frame, as the stage itself reports it on the console.
void stage(benchmark::State& state, Frames* frames, const char* label) {
  frames->next();
  const std::string prefix = std::string("ISP(") + label + ")seconds: ";
  double seconds = 0;
  console::setSink([&](std::string_view line) {
    if (line.starts_with(prefix)) seconds += std::stod(std::string(line.substr(prefix.size())));
  });
  for ([[maybe_unused]] auto iteration : state) {
    TQISPClient::runISPWithRawData(frames->next(), nullptr);
    state.SetIterationTime(std::exchange(seconds, 0));
  }
  console::silence();
}

/// A step of the display, on the ISP's answer to one frame.
void displayStep(benchmark::State& state, Frames* frames, Data (*step)(const Data& image, const Data& map)) {
  TQISPClient::runISPWithRawData(frames->next(), [&](const Data& image, const Data& map, const Data&) {
    for ([[maybe_unused]] auto iteration : state) benchmark::DoNotOptimize(step(image, map));
  });
}

/// From `startStream` to the first picture, or with `shutterCycle` to the first one after the shutter cycle
/// that a host runs as soon as the stream has started. Each camera is new to the SDK, so its cache is empty.
void firstFrame(benchmark::State& state, bool shutterCycle) {
  static std::uint32_t seed = 1;
  for ([[maybe_unused]] auto iteration : state) {
    const auto camera = sim::Camera::make(++seed);
    camera->plugIn();
    const auto start = std::chrono::steady_clock::now();
    if (shutterCycle) {
      TQClient::client().startStream(resume);
      MainLoop::run();
      TQClient::client().openShutter([](bool done) { resume(done); });
      MainLoop::run();
    } else {
      TQClient::client().startStream([](bool started, const std::optional<Error>& error) {
        if (!started) resume(false, error);
      });
    }
    awaitPicture();
    state.SetIterationTime(toSeconds(std::chrono::steady_clock::now() - start));
    stopAndUnplug(*camera);
  }
}

void registerBenchmarks(Frames* frames) {
  using benchmark::RegisterBenchmark;
  // Two seconds, for a steadier figure on a busy machine, and so that the start-up, which faults its pages in
  // once, weighs little in the page faults per frame.
  RegisterBenchmark("frame_road", frameRoad, frames)->UseRealTime()->MinTime(2);
  for (const char* label : kStages) {
    const std::string name = std::string("stage/") + label;
    RegisterBenchmark(name.substr(0, name.find(" GPU")).c_str(), stage, frames, label)
        ->UseManualTime()
        ->Iterations(500);
  }
  RegisterBenchmark("stage/rotate", displayStep, frames,
                    [](const Data& image, const Data&) { return rotate(image); });
  RegisterBenchmark("stage/colour", displayStep, frames, colour);
  // Last, because its cameras take the ISP away from the recording.
  for (const bool shutterCycle : {false, true}) {
    RegisterBenchmark(shutterCycle ? "first_frame_after_shutter_cycle" : "first_frame", firstFrame,
                      shutterCycle)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::SetDefaultTimeUnit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;

  const Path scratch = std::filesystem::temp_directory_path() / ("talov7-bench-" + std::to_string(getpid()));
  sandbox::setRoot(scratch);
  console::silence();
  TQClient::setConfiger(std::make_shared<TQClientConfiger>());

  Frames frames;
  registerBenchmarks(&frames);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch);
}
