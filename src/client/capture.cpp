// Saving a photo into the media library.

#include "client/callbacks.hpp"
#include "platform/text.hpp"
#include "talov7/client/client.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/support/location_manager.hpp"

namespace talov7 {
namespace {

constexpr double kBestQuality = 1.0;

// Both encodings must succeed before anything is saved; if either fails, the result is nullopt and
// the library is not touched.
std::optional<Path> savePhoto(const Image& image) {
  const std::optional<Data> jpeg = image.encodeJpeg(kBestQuality);
  const std::optional<Data> png = image.encodePng();
  if (!jpeg || !png) return std::nullopt;

  const auto now = Clock::wallTime();
  KWImageModel photo = {.data = *jpeg,
                        .originalData = *png,
                        .image_name = TQClient::generatedTransportID(now) + ".jpg",
                        .create_time = toSeconds(now.time_since_epoch())};
  // Only the JPEG gets the coordinates; originalData keeps the PNG as it was encoded.
  if (const auto place = KWLocationManager::sharedLocationManager().currentLocation()) {
    // A place that cannot be written is no reason to lose the photo.
    photo.data = KWPhotoLibraryService::setGPSInfoToImageData(*jpeg, place->latitude, place->longitude)
                     .value_or(*jpeg);
  }

  // The lambda writes to this local and the return below reads it, so the save has to answer
  // before saveImageModel returns.
  bool saved = false;
  KWServiceManager::service<KWPhotoLibraryService>()->saveImageModel(photo, photo.data, image,
                                                                     [&](bool success) { saved = success; });
  return saved ? photo.fullPath() : std::nullopt;
}

}  // namespace

// The completion runs before this returns, on the caller's thread, and gets nullopt for a missing
// image just as for a failed save.
void TQClient::takeShotByImage(const std::optional<Image>& image,
                               const std::function<void(const std::optional<Path>&)>& completion) {
  callIfGiven(completion, image ? savePhoto(*image) : std::nullopt);
}

// Milliseconds since the epoch without decimals: 1.5 seconds gives "1500". Dates within the same
// millisecond can share an ID.
std::string TQClient::generatedTransportID(std::chrono::system_clock::time_point date) {
  return formatText("%.0f", toSeconds(date.time_since_epoch()) * 1000.0);
}

}  // namespace talov7
