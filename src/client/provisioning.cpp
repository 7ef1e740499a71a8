// Bringing a camera's calibration files to disk: from its cache, else its flash, else the bundle.

#include <algorithm>

#include "client/callbacks.hpp"
#include "client/state.hpp"
#include "platform/text.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/isp/sensor/ir_sensor.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/user_defaults.hpp"
#include "talov7/support/asserts_util.hpp"
#include "talov7/support/strings.hpp"

namespace talov7 {
namespace {

using flash::Item;

Path deviceCache(const std::string& deviceFolder) {
  return sandbox::documents() / "flash_data" / deviceFolder;
}

Path bundleDefault(const flash::Layout& layout, bool high) {
  return KWAssertsUtil::binPathNamed(layout.bundleFile, high).value_or(Path());
}

/// A read that succeeds leaves `error` alone.
std::optional<Data> readFlash(flash::Area area, bool swap, ErrorOut error) {
  return TQISPCamera::camera().bigFlashReadVendor(area.address, area.length, error, swap);
}

std::optional<std::string> readText(flash::Area area, ErrorOut error) {
  const std::optional<Data> field = readFlash(area, false, error);
  if (!field || !isValidUtf8(field->text())) return std::nullopt;
  return std::string(field->text());
}

void recordCamera(const std::string& sn, const std::string& pn, const std::string& deviceFolder) {
  const Path record = deviceCache(deviceFolder) / "sensor_info.json";
  if (!files::exists(record) && files::ensureDirectory(record.parent_path())) {
    // The record is only a note for people, and the next start tries again.
    static_cast<void>(files::replace(record, bytesOf(Value(Dictionary{{"sn", sn}, {"pn", pn}}).toJson())));
  }
  user_defaults::set("kSNUserDefaultKey", sn);
  user_defaults::set("kPNUserDefaultKey", pn);
}

Data packOffsetCodes(const Data& flashForm) {
  return Data::make(flash::kPackedOffsetCodesLength, [&](std::span<std::uint8_t> packed) {
    std::fill(packed.begin(), packed.end(), 0);
    isp::ir_sensor_ooc_format_convert(flashForm.data(), packed.data());
  });
}

/// One pass over the items of a gain.
class Provider {
 public:
  Provider(bool high, std::optional<Path> cache, ErrorOut error)
      : high_(high), cache_(std::move(cache)), error_(error) {}

  bool hasReadFlash() const { return hasReadFlash_; }

  Path provide(const flash::Layout& layout) {
    if (cache_) {
      Path file = *cache_ / layout.cacheFile;
      if (files::exists(file) ? isWhole(file, layout) : fetch(file, layout)) return file;
    }
    return bundleDefault(layout, high_);
  }

 private:
  static bool isWhole(const Path& file, const flash::Layout& layout) {
    const std::size_t length =
        layout.item == Item::offsetCodes ? flash::kPackedOffsetCodesLength : layout.length;
    return files::size(file).value_or(0) >= length;
  }

  bool fetch(const Path& file, const flash::Layout& layout) {
    hasReadFlash_ = true;
    const std::optional<Data> bytes = readFlash(layout.area(high_), layout.bigEndian, error_);
    if (!bytes) return false;
    return files::replace(file,
                          (layout.item == Item::offsetCodes ? packOffsetCodes(*bytes) : *bytes).bytes());
  }

  const bool high_;
  const std::optional<Path> cache_;
  const ErrorOut error_;
  bool hasReadFlash_ = false;
};

}  // namespace

std::optional<Path> FlashDataSandBoxDir(bool gainHigh, const std::string& deviceFolder) {
  if (deviceFolder == ".." || deviceFolder.find('/') != std::string::npos) return std::nullopt;
  Path folder = deviceCache(deviceFolder) / (gainHigh ? "high" : "low");
  if (!files::ensureDirectory(folder)) return std::nullopt;
  return folder;
}

void TQClient::identifyCamera(ErrorOut error) {
  CameraIdentity camera = state_->identity.get();
  camera.sn = readText(flash::kSerialNumber, error);
  camera.pn = readText(flash::kPartNumber, error);
  if (camera.sn && camera.pn) {
    camera.folderName = MD5String(*camera.sn + '_' + *camera.pn);
    recordCamera(*camera.sn, *camera.pn, camera.folderName);
  }
  state_->identity.set(std::move(camera));
}

void TQClient::getFlashDataFilePath(bool high, const Completion& completion, const Progress& progress) {
  CalibrationFiles found{.gainHigh = high};
  std::optional<Error> error;
  if (TQISPCamera::streamOpened()) TQISPCamera::stopStream(&error);

  std::optional<Error> openError;
  if (!TQISPCamera::sessionOpend() && TQISPCamera::openSession(&openError) != 0) {
    for (const flash::Layout& layout : flash::kItems) found[layout.item] = bundleDefault(layout, high);
    state_->files.set(std::move(found));
    callIfGiven(completion, false, openError);
    return;
  }

  identifyCamera(&error);
  Provider provider(high, FlashDataSandBoxDir(high, productCalDocumentName()), &error);
  for (const flash::Layout& layout : flash::kItems) {
    found[layout.item] = provider.provide(layout);
    callIfGiven(progress, provider.hasReadFlash(), layout.progress);
  }
  if (high) {
    TQISPCamera::camera().setH_smartDataPath(found[Item::smartData]);
  } else {
    TQISPCamera::camera().setL_smartDataPath(found[Item::smartData]);
  }
  state_->files.set(std::move(found));
  callIfGiven(completion, true, error);
}

std::optional<std::string> TQClient::sn() const {
  return state_->identity.get().sn;
}

std::optional<std::string> TQClient::pn() const {
  return state_->identity.get().pn;
}

std::string TQClient::productCalDocumentName() const {
  return state_->identity.get().folderName;
}

Path TQClient::ktPath() const {
  return state_->files.get()[Item::kt];
}

Path TQClient::btPath() const {
  return state_->files.get()[Item::bt];
}

Path TQClient::nuctPath() const {
  return state_->files.get()[Item::nucT];
}

Path TQClient::kPath() const {
  return state_->files.get()[Item::k];
}

Path TQClient::dpPath() const {
  return state_->files.get()[Item::deadPixels];
}

Path TQClient::rmvcPath() const {
  return state_->files.get()[Item::cover];
}

Path TQClient::tempparamPath() const {
  return state_->files.get()[Item::tempParams];
}

Path TQClient::smartDataPath() const {
  return state_->files.get()[Item::smartData];
}

Path TQClient::oocPath() const {
  return state_->files.get()[Item::offsetCodes];
}

}  // namespace talov7
