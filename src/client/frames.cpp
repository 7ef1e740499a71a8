// The frame road: from a raw frame to the display image and the host's observers.

#include <algorithm>
#include <vector>

#include "client/state.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/client/temp_resolve_service.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/support/image_util.hpp"
#include "talov7/support/palette.hpp"

namespace talov7 {
namespace {

// One row of the rotation table: `index` is what settingRotateToISPRotateUpdateImageSize returns,
// `transform` is what deliverFrame applies to the samples, and `portrait` says that the turn swaps
// width and height.
struct Turn {
  std::int32_t index;
  TQISPTransformType transform;
  bool portrait;
};

/// By `TQIRRotationType`.
constexpr Turn kTurns[] = {
    {1, TQISPTransformType::rotateRight90, true},
    {2, TQISPTransformType::rotate180, false},
    {0, TQISPTransformType::rotateLeft90, true},
    {-1, TQISPTransformType::none, false},
};

// The cast turns a negative value into a huge one, so the single comparison rejects both ends;
// only 0 to 3 pass.
bool isKnown(TQIRRotationType rotation) {
  return static_cast<std::size_t>(rotation) < std::size(kTurns);
}

// A rotation outside the table gets its first row, the right turn by 90 degrees, so the lookup
// never reads past the end.
const Turn& turnFor(TQIRRotationType rotation) {
  return kTurns[isKnown(rotation) ? static_cast<std::size_t>(rotation) : 0];
}

// The product is taken in 64 bits so that large sizes cannot overflow. A buffer longer than the
// image passes, so callers trim it themselves.
bool holds(const Data& samples, std::int32_t width, std::int32_t height) {
  return width > 0 && height > 0 && std::ssize(samples.samples()) >= std::int64_t{width} * height;
}

/// The raw samples that the ISP's image shows, from a frame that it has taken.
std::vector<std::uint16_t> imageWindowOf(const Data& raw) {
  using Sensor = SensorGeometry;
  // Copies row by row, since the window's rows do not adjoin in the frame. subspan checks no
  // bounds: `raw` must hold a full sensor frame, which feedAutomation makes sure of.
  std::vector<std::uint16_t> window;
  window.reserve(Sensor::kImageWidth * Sensor::kImageHeight);
  for (std::size_t row = Sensor::kFirstRow; row < Sensor::kFirstRow + Sensor::kImageHeight; ++row) {
    const auto line =
        raw.samples().subspan(row * Sensor::kFrameWidth + Sensor::kFirstColumn, Sensor::kImageWidth);
    window.insert(window.end(), line.begin(), line.end());
  }
  return window;
}

}  // namespace

void TQClient::didReceivedImageData(const Data& imageData) {
  if (isEnterBackground() && !TQISPClient::ispClient().bCalibrating()) return;
  // The newest frame wins: at most one waits behind the one in work.
  state_->ispOperationQueue.cancelAllOperations();
  // The raw frame goes to the dispatcher before its processing is queued, so observers are also
  // sent frames whose processing is later cancelled.
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didReceivedImageData, imageData);
  state_->ispOperationQueue.addOperation(Operation([this, imageData] { processFrame(imageData); }));
}

void TQClient::processFrame(const Data& raw) {
  if (!holds(raw, pixelWidth(), pixelHeight())) return;
  TQISPClient::ispClient().setSnrOpened(highPowerImage());
  TQISPClient::runISPWithRawData(raw,
                                 [&](const Data& image, const Data& temperatures, const Data& corrected) {
                                   // Freezing is checked after the ISP has run: frozen frames
                                   // still pass through it, but the stored shot, the automation
                                   // and the solved image stay as they were.
                                   if (!frozenImage()) deliverFrame(raw, image, temperatures, corrected);
                                 });
}

void TQClient::deliverFrame(const Data& raw, const Data& image, const Data& temperatures,
                            const Data& corrected) {
  const std::int32_t width = cropPixelWidth();
  const std::int32_t height = cropPixelHeight();
  if (!holds(image, width, height) || !holds(temperatures, width, height)) return;
  const std::size_t bytes = sizeof(std::uint16_t) * width * height;
  // Trimmed to exactly the cropped image: 4 by 3 pixels of two bytes each make 24 bytes. The shot
  // is kept as the ISP gave it, before any turn or mirroring.
  const Shot shot = {image.first(bytes), temperatures.first(bytes)};
  Queue::main().sync([&] { state_->shot.set(shot); });

  const TQISPClient& isp = TQISPClient::ispClient();
  const Turn& turn = turnFor(irRotationType());
  const bool mirrored = mirrorIR();
  // A portrait turn swaps the sides: 4 wide by 3 high is shown as 3 wide by 4 high.
  const std::int32_t shownWidth = turn.portrait ? height : width;
  const std::int32_t shownHeight = turn.portrait ? width : height;
  const auto asShown = [&](const Data& samples) {
    // Mirroring works on the turned samples and so needs the shown sizes, not the original ones.
    // Image and temperatures take the same steps, which keeps their pixels matched.
    Data turned = isp.y16RotateWithWidth(width, height, turn.transform, samples);
    return mirrored ? isp.y16RotateWithWidth(shownWidth, shownHeight, TQISPTransformType::mirror, turned)
                    : turned;
  };
  const Shot shown = {asShown(shot.image), asShown(shot.temperatures)};
  const Data rgba = isp.convertIRWithPseudoRGBABuffer(
      shownWidth, shownHeight, shown.image.samples(), shown.temperatures.samples(),
      paletteOfMode(currentPseudoMode()), convertSettingTempToKTemp(minTemp()),
      convertSettingTempToKTemp(maxTemp()));
  const std::optional<Image> picture =
      KWImageUtil::rgbaToImage(rgba, width * height, shownWidth, shownHeight);
  // Without a picture the automation and the observers skip this frame, although its shot is
  // already stored.
  if (!picture) return;

  feedAutomation(raw, shot.temperatures, corrected);
  dispatcher().dispatchSelector(&TQISPImageHandleInterface::didReceivedSolvedImage, *picture,
                                raw.first(bytes), shot.temperatures, shown.image, shown.temperatures);
}

// The switches are read anew for each delivered frame, so a change by the host takes effect with
// the next one. The buffers come unturned, in the sensor's orientation.
void TQClient::feedAutomation(const Data& raw, const Data& temperatures, const Data& corrected) {
  const auto automation = KWServiceManager::service<KWTempResolveService>();
  const bool autoGain = enableAutoGain();
  automation->setAutoGainOpened(autoGain);
  if (autoGain) {
    automation->updateAutoGainTempInfo(temperatures.samples(),
                                       static_cast<std::int32_t>(temperatures.samples().size()));
  } else {
    automation->resetAutoGainOpened();
  }

  const bool fireProtection = enableFireProtect();
  automation->setFireProtectOpened(fireProtection);
  // processFrame checked the frame only against pixelWidth and pixelHeight, while the window is
  // cut by the sensor's geometry. A shorter frame just skips the fire check.
  if (fireProtection && holds(raw, SensorGeometry::kFrameWidth, SensorGeometry::kFrameHeight)) {
    automation->fireProtectCheck(imageWindowOf(raw), corrected.samples());
  }
}

// Takes the longer cropped side as the width unless the turn is portrait: 4 by 3 gives 3 wide and
// 4 high for a portrait turn. Either pointer may be null. An unknown rotation leaves both sizes
// untouched and still returns the first row's index, 1.
std::int32_t TQClient::settingRotateToISPRotateUpdateImageSize(TQIRRotationType rotation,
                                                               std::int32_t* realPixelWidth,
                                                               std::int32_t* realPixelHeight) const {
  const Turn& turn = turnFor(rotation);
  if (isKnown(rotation)) {
    const std::int32_t big = std::max(cropPixelWidth(), cropPixelHeight());
    const std::int32_t small = std::min(cropPixelWidth(), cropPixelHeight());
    if (realPixelWidth != nullptr) *realPixelWidth = turn.portrait ? small : big;
    if (realPixelHeight != nullptr) *realPixelHeight = turn.portrait ? big : small;
  }
  return turn.index;
}

TQPseudoMode TQClient::currentPseudoMode() const {
  return state_->currentPseudoMode;
}

void TQClient::setCurrentPseudoMode(TQPseudoMode mode) {
  state_->currentPseudoMode = mode;
}

float TQClient::minTemp() const {
  return state_->minTemp;
}

void TQClient::setMinTemp(float temperature) {
  state_->minTemp = temperature;
}

float TQClient::maxTemp() const {
  return state_->maxTemp;
}

void TQClient::setMaxTemp(float temperature) {
  state_->maxTemp = temperature;
}

bool TQClient::frozenImage() const {
  return state_->frozenImage;
}

// Takes effect at the next frame that leaves the ISP. Raw frames go on being dispatched meanwhile.
void TQClient::setFrozenImage(bool frozen) {
  state_->frozenImage = frozen;
}

Data TQClient::shotIRBuffer() const {
  return state_->shot.get().image;
}

Data TQClient::shotTempBuffer() const {
  return state_->shot.get().temperatures;
}

}  // namespace talov7
