// talov7-capture: the SDK from plugging in to a saved photo, on the simulated camera. Read it from main() up.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <talov7/client/client.hpp>
#include <talov7/kjpeg/jpeg_sdk.hpp>
#include <talov7/platform/console.hpp>
#include <talov7/platform/location.hpp>
#include <talov7/platform/main_loop.hpp>
#include <talov7/platform/sandbox.hpp>
#include <talov7/sim/camera.hpp>
#include <talov7/support/location_manager.hpp>

namespace {

using namespace talov7;
using namespace std::chrono_literals;

void require(bool condition, const std::string& failure) {
  if (!condition) throw std::runtime_error(failure);
}

/// The SDK answers through the main loop, so a host that waits must keep it running. Each step below stops
/// the loop from its completion; an interactive host would simply go on from there.
void runUntil(const bool& done, const std::string& step) {
  if (!done) MainLoop::runFor(20s);
  require(done, step + " takes too long");
}

/// Runs an operation that reports through a `TQClient::Completion`, and waits for it.
template <typename Operation>
void await(const std::string& step, Operation operation) {
  bool done = false;
  std::optional<std::string> failure;
  operation([&](bool success, const std::optional<Error>& error) {
    if (!success) failure = error ? error->localizedDescription() : "the camera refused";
    done = true;
    MainLoop::stop();
  });
  runUntil(done, step);
  require(!failure, step + " failed: " + failure.value_or(""));
}

struct Frame {
  Image image;        ///< In false colours, for people.
  Data samples;       ///< Its grey levels.
  Data temperatures;  ///< In 1/16 K, a sample for each of its pixels.
};

/// Observers are called on the SDK's own threads; this one hands a frame over to the main thread.
Frame nextFrame() {
  struct Catcher : TQISPImageHandleInterface, std::enable_shared_from_this<Catcher> {
    void didReceivedSolvedImage(const Image& image, const Data&, const Data&, const Data& samples,
                                const Data& temperatures) override {
      Queue::main().async([self = shared_from_this(), arrived = Frame{image, samples, temperatures}] {
        if (std::exchange(self->caught, true)) return;
        self->frame = arrived;
        MainLoop::stop();
      });
    }
    bool caught = false;
    std::optional<Frame> frame;
  };
  const auto catcher = std::make_shared<Catcher>();
  TQClient::client().addParamObserver(catcher);  // Held weakly: it stops listening when it goes.
  runUntil(catcher->caught, "waiting for a picture");
  return *catcher->frame;
}

/// Queries the rectangle of each target and describes it as a photo's measurement.
std::vector<TQTempMeasureInfo> measureTargets(const Frame& frame) {
  std::vector<TQTempMeasureInfo> measurements;
  for (const sim::Target& target : sim::roomTargets()) {
    const Rect area = {double(target.area.x), double(target.area.y), double(target.area.width),
                       double(target.area.height)};
    const auto answer = TQClient::client().getRectTempWithImageStartPoint(
        area.origin(), {area.maxX(), area.maxY()}, frame.image.width(), frame.image.height(),
        frame.temperatures.samples());
    require(answer.has_value(), "cannot measure the " + target.name);
    std::printf("target %s true %.2f measured %.2f\n", target.name.c_str(), target.celsius,
                *answer->averageTemp);

    constexpr std::uint8_t kRectangle = 3;
    const auto pixel = [](double coordinate) { return static_cast<std::uint16_t>(coordinate); };
    measurements.push_back({.type = kRectangle,
                            .label = target.name,
                            .x1 = pixel(area.x),
                            .y1 = pixel(area.y),
                            .x2_or_r1 = pixel(area.maxX()),
                            .y2_or_r2 = pixel(area.maxY()),
                            .dist = TQClient::client().v_target_distance(),
                            .ems = TQClient::client().v_emissivity(),
                            .refTemp = TQClient::client().v_environmental_temperature(),
                            .maxTemp = *answer->maxTemp,
                            .minTemp = *answer->minTemp,
                            .avgTemp = *answer->averageTemp,
                            .maxTempPointX = pixel(answer->maxCor.x),
                            .maxTempPointY = pixel(answer->maxCor.y),
                            .minTempPointX = pixel(answer->minCor.x),
                            .minTempPointY = pixel(answer->minCor.y)});
  }
  return measurements;
}

void write(const Path& file, const std::optional<Data>& content) {
  require(content && files::replace(file, content->bytes()), "cannot write " + file.string());
}

/// The host knows where the device is; the SDK puts that into the photo as GPS data.
Path saveToLibrary(const Image& image) {
  KWLocationManager::sharedLocationManager().startLocation();
  location::report({.latitude = 51.4779, .longitude = -0.0015});
  std::optional<Path> saved;
  TQClient::client().takeShotByImage(image, [&](const std::optional<Path>& path) { saved = path; });
  require(saved.has_value(), "cannot save the photo in the media library");
  return *saved;
}

/// A radiometric JPEG shows as a picture anywhere, and carries the temperatures for those who know.
void packPhoto(const Path& file, const Frame& frame, const std::vector<TQTempMeasureInfo>& measurements) {
  const auto record = TQJPEGAllData::create();
  record->setKjpegVersion("0.2");
  record->setFactTempParamVersion("0.1");
  record->setImageOrgType(kjpeg::kOrgIrTemp);
  for (TQDataInfoData* block : {&record->irDataInfo(), &record->tempDataInfo()}) {
    block->setWidth(static_cast<std::uint16_t>(frame.image.width()));
    block->setHeight(static_cast<std::uint16_t>(frame.image.height()));
    block->setBitNum(16);
    block->setDataSize(frame.samples.size());
  }
  record->setIrOriginData(frame.samples);
  record->setTempOriginData(frame.temperatures);
  record->setTempMessureInfo(measurements);
  record->calTempInfo().setTempMeasureNum(static_cast<std::uint16_t>(measurements.size()));

  write(file, frame.image.encodeJpeg(0.95));
  require(TQJPEGSDK::packageJPEGWithFilePath(file, record) == 0, "cannot pack " + file.string());
}

bool photoMatches(const Path& file, const Frame& frame, const std::vector<TQTempMeasureInfo>& measurements) {
  TQJPEGSDK::Bean record;
  const auto keep = [&](const TQJPEGSDK::Bean& unpacked, const std::optional<Path>&) { record = unpacked; };
  return TQJPEGSDK::unpackageJPEGWithFilePath(file, false, false, nullptr, keep) == 0 &&
         record->irOriginData() == frame.samples && record->tempOriginData() == frame.temperatures &&
         record->tempMessureInfo() == measurements;
}

void showProgress(bool readFromFlash, float fraction) {
  if (fraction < 0.15F) std::printf("calibration ");
  std::printf("#");
  if (fraction >= 1) std::printf(" 100%% (from the %s)\n", readFromFlash ? "camera" : "cache");
  std::fflush(stdout);
}

/// The SDK checks every stored calibration table at a start. It reads a damaged one again from the camera,
/// sets aside a damaged calibration of the user's, and says so here, on one of its own threads: in the middle
/// of the progress bar, so the lines wait until `show`.
class TableWatch : public TQISPImageHandleInterface {
 public:
  void didRejectCalibrationTable(const std::string& fileName, const Path& /*path*/,
                                 const std::string& problem, const std::string& remedy) override {
    const std::lock_guard lock(mutex_);
    lines_.push_back(fileName + " " + problem + ": " + remedy);
  }

  void show() {
    const std::lock_guard lock(mutex_);
    for (const std::string& line : lines_) std::printf("table    %s\n", line.c_str());
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

void capture(const Path& out) {
  // Say where the SDK may store things, and plug a camera in.
  const Path root = out / "sandbox";
  require(files::ensureDirectory(root), "cannot make the folder " + root.string());
  sandbox::setRoot(root);
  sim::Camera::make()->plugIn();

  TQClient::setConfiger(std::make_shared<TQClientConfiger>());
  TQClient& client = TQClient::client();
  client.setIrRotationType(TQIRRotationType::landscape);
  client.setCurrentPseudoMode(TQPseudoMode::iron);
  const auto tableWatch = std::make_shared<TableWatch>();
  client.addParamObserver(tableWatch);

  // The first start copies the camera's calibration into the sandbox.
  await("starting the stream", [&](auto done) { client.startStream(done, showProgress); });
  tableWatch->show();

  // Each pixel's offset drifts, so temperatures are valid only after a look at the closed shutter.
  await("the shutter cycle",
        [&](auto done) { client.openShutter([done](bool ok) { done(ok, std::nullopt); }); });
  tableWatch->show();  // Those that the set-up found, which has run by now.

  const Frame frame = nextFrame();
  const std::vector<TQTempMeasureInfo> measurements = measureTargets(frame);

  write(out / "frame.png", frame.image.encodePng());
  std::printf("picture  %s\n", (out / "frame.png").c_str());

  packPhoto(out / "photo.jpg", frame, measurements);
  require(photoMatches(out / "photo.jpg", frame, measurements), "the photo does not match when read back");
  std::printf("photo    %s (read back: it matches)\n", (out / "photo.jpg").c_str());

  std::printf("library  %s\n",
              (root / saveToLibrary(frame.image).lexically_relative(sandbox::root())).c_str());
  std::printf("sandbox  %s\n", root.c_str());

  await("stopping the stream", [&](auto done) { client.stopStream(done); });
}

}  // namespace

int main(int argc, char** argv) try {
  Path out = "demo";
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--verbose") {
      verbose = true;
    } else {
      require(option == "--out" && i + 1 < argc, "usage: talov7-capture [--out DIR] [--verbose]");
      out = argv[++i];
    }
  }
  if (!verbose) console::silence();
  capture(out);
  return EXIT_SUCCESS;
} catch (const std::exception& failure) {
  std::fprintf(stderr, "talov7-capture: %s\n", failure.what());
  return EXIT_FAILURE;
}
