// Bringing a camera's calibration files to disk: from its cache, else its flash, else the bundle.

#include <algorithm>
#include <array>
#include <tuple>

#include "client/callbacks.hpp"
#include "client/state.hpp"
#include "platform/memory_file.hpp"
#include "platform/temporaries.hpp"
#include "platform/text.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/isp/isp_client.hpp"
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

std::string joined(const std::optional<std::string>& first, const std::string& second) {
  return first ? *first + ", and " + second : second;
}

/// Whether the user's own calibration writes the cached table: the dead-pixel map and the housing pattern.
bool isUsersOwn(isp::TableKind kind) {
  return kind == isp::TableKind::deadPixels || kind == isp::TableKind::cover;
}

/// One pass over the items of a gain. A cached table is used when it passes its checks and has a digest. One
/// without a digest is given one when the user's calibration writes it, and is compared with the flash's copy
/// first otherwise. Otherwise the flash's copy replaces it when that passes its checks, and serves from
/// memory when it cannot be cached; otherwise the bundle's default stands in. The host hears of every table
/// that failed and of every stand-in for the camera's own table, once.
class Provider {
 public:
  /// What the host hears of a table: its file name and path, what was wrong and what was done instead.
  using Tell = std::function<void(const std::string& fileName, const Path& path, const std::string& problem,
                                  const std::string& remedy)>;

  Provider(bool high, std::optional<Path> cache, ErrorOut error, Tell tell)
      : high_(high), cache_(std::move(cache)), error_(error), tell_(std::move(tell)) {}

  bool hasReadFlash() const { return hasReadFlash_; }

  /// An error that names the first table of which no usable copy was found; nothing while all had one.
  const std::optional<Error>& refusal() const { return refusal_; }

  /// The tables that serve from memory, which the paths given for them lead to while these live.
  const std::vector<std::shared_ptr<const MemoryFile>>& inMemory() const { return inMemory_; }

  Path provide(const flash::Layout& layout) {
    // A calibration in another process may be saving this table meanwhile.
    const std::optional<isp::FolderLock> lock =
        cache_ ? std::optional<isp::FolderLock>(std::in_place, *cache_) : std::nullopt;
    source_[static_cast<std::size_t>(layout.item)] = Source::cache;
    Path file = cache_ ? *cache_ / layout.cacheFile : Path();
    isp::TableCheck check;
    check.problem = "has no cache";
    if (cache_) check = isp::checkStoredTable(layout.kind, {high_}, file);
    if (check && check.hasDigest) return file;
    if (check && isUsersOwn(layout.kind)) {
      // The user's calibration writes this table, so the camera's copy differs from it by nature.
      std::ignore =
          isp::clearPlaceOf(isp::digestPathOf(file)) && isp::writeDigest(file, check.content->bytes());
      return file;
    }
    std::optional<std::string> cached = !cache_ || isp::isAbsent(file) ? std::nullopt : check.problem;
    std::string flashProblem;
    const std::optional<Data> table = fetch(layout, flashProblem);
    if (check) {
      // Cached before digests existed, and perhaps damaged since: only the camera's copy can tell. Without
      // it, the table serves as it is, and the next start compares it again.
      if (!table) return file;
      if (*table == *check.content) {
        std::ignore = isp::writeDigest(file, check.content->bytes());
        return file;
      }
      cached = "differs from its copy in the camera's flash";
    }
    if (table && check.content && *check.content == *table) {
      // The table is the camera's own; only its digest was wrong.
      std::ignore = isp::writeDigest(file, table->bytes());
      tell_(layout.cacheFile, file, *cached, "its digest is made anew: the table matches the camera's flash");
      return file;
    }
    return fromFlash(layout, file, cached, table, flashProblem);
  }

  /// The drift tables are written to the flash together, so both come from one place: one read anew from the
  /// flash takes a cached partner from before with it, and one that the bundle stands in for takes its
  /// partner to the bundle too.
  void matchDriftPair(CalibrationFiles& found) {
    constexpr Item kPair[] = {Item::kt, Item::bt};
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < std::size(kPair); ++i) {
        const flash::Layout& layout = flash::layoutOf(kPair[i]);
        const Item partner = kPair[1 - i];
        const std::string with = std::string("goes with ") + flash::layoutOf(partner).cacheFile;
        const Path file = cache_ ? *cache_ / layout.cacheFile : Path();
        if (sourceOf(partner) == Source::bundle && sourceOf(kPair[i]) != Source::bundle) {
          found[kPair[i]] = fallBack(layout, file, with + ", for which the bundle's default answers");
        } else if (sourceOf(partner) == Source::flash && sourceOf(kPair[i]) == Source::cache) {
          std::string flashProblem;
          const std::optional<Data> table = fetch(layout, flashProblem);
          if (table && files::read(file) == table) continue;
          found[kPair[i]] = fromFlash(layout, file, with + ", which was read again from the camera's flash",
                                      table, flashProblem);
        }
      }
    }
  }

 private:
  /// Where a table comes from.
  enum class Source { cache, flash, bundle };

  Source sourceOf(Item item) const { return source_[static_cast<std::size_t>(item)]; }

  /// The flash's table in place of what the cache holds, of which `cached` says what is wrong.
  Path fromFlash(const flash::Layout& layout, const Path& file, const std::optional<std::string>& cached,
                 const std::optional<Data>& table, const std::string& flashProblem) {
    if (!table) return fallBack(layout, file, joined(cached, flashProblem));
    source_[static_cast<std::size_t>(layout.item)] = Source::flash;
    // A dead-pixel map there may be one that the user measured, so what fails is kept for a look. Whatever
    // still stands in the way is only a cache.
    const std::string aside = cached ? isp::setAside(file, layout.kind, {high_}, table->bytes()) + "; " : "";
    if (cache_ && isp::clearPlaceOf(file) && isp::saveTable(file, table->bytes())) {
      if (cached) tell_(layout.cacheFile, file, *cached, aside + "read again from the camera's flash");
      return file;
    }
    const std::string uncached =
        joined(cached, cache_ ? "the cache cannot be written" : "its cache folder cannot be made");
    if (const std::shared_ptr<const MemoryFile> copy = MemoryFile::make(layout.cacheFile, table->bytes())) {
      tell_(layout.cacheFile, file, uncached,
            aside + "the camera's table answers from memory until the stream stops");
      inMemory_.push_back(copy);
      return copy->path();
    }
    return fallBack(layout, file, uncached);
  }

  /// The flash's table for the cache, or nothing and why not.
  std::optional<Data> fetch(const flash::Layout& layout, std::string& problem) {
    hasReadFlash_ = true;
    const std::optional<Data> bytes = readFlash(layout.area(high_), layout.bigEndian, error_);
    if (!bytes || bytes->size() != layout.length) {
      problem = "its copy in the camera's flash cannot be read";
      return std::nullopt;
    }
    Data table = layout.item == Item::offsetCodes ? packOffsetCodes(*bytes) : *bytes;
    if (const std::optional<std::string> why = isp::tableProblem(layout.kind, {high_}, table.bytes())) {
      problem = "its copy in the camera's flash " + *why;
      return std::nullopt;
    }
    return table;
  }

  /// The bundle's default, which belongs to no camera in particular, and must pass the checks of its kind.
  Path fallBack(const flash::Layout& layout, const Path& file, const std::string& problem) {
    source_[static_cast<std::size_t>(layout.item)] = Source::bundle;
    Path fallback = bundleDefault(layout, high_);
    const isp::TableCheck check = isp::checkStoredTable(layout.kind, {high_}, fallback);
    if (check) {
      tell_(layout.cacheFile, file, problem, "the bundle's default answers");
      return fallback;
    }
    const std::string why = problem + ", and the bundle's default " + *check.problem;
    tell_(layout.cacheFile, file, why, "refused: the stream does not start");
    if (!refusal_) {
      const std::string text = "no usable " + std::string(layout.cacheFile) + ": " + why;
      refusal_ = Error{kCalibrationErrorDomain,
                       kCalibrationTableUnusable,
                       {{Error::kDescriptionKey, text}, {Error::kInfoKey, text}}};
    }
    return fallback;
  }

  const bool high_;
  const std::optional<Path> cache_;
  const ErrorOut error_;
  const Tell tell_;
  bool hasReadFlash_ = false;
  std::optional<Error> refusal_;
  std::vector<std::shared_ptr<const MemoryFile>> inMemory_;
  std::array<Source, flash::kItemCount> source_ = {};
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
  // What a process that was killed while it saved left behind.
  for (const Path& folder :
       {sandbox::documents() / "flash_data", sandbox::documents() / "isp_cal", sandbox::preferences()}) {
    files::sweepTemporaries(folder);
  }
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
  // Where the cache would be: a table whose folder cannot be made is still told with its place.
  const Path intended = deviceCache(productCalDocumentName()) / (high ? "high" : "low");
  Provider provider(high, FlashDataSandBoxDir(high, productCalDocumentName()), &error,
                    [this, intended](const std::string& fileName, const Path& path,
                                     const std::string& problem, const std::string& remedy) {
                      reportTableFault("getFlashDataFilePath", fileName,
                                       path.empty() ? intended / fileName : path, problem, remedy);
                    });
  for (const flash::Layout& layout : flash::kItems) {
    found[layout.item] = provider.provide(layout);
    if (layout.item == Item::bt) provider.matchDriftPair(found);
    callIfGiven(progress, provider.hasReadFlash(), layout.progress);
  }
  if (high) {
    TQISPCamera::camera().setH_smartDataPath(found[Item::smartData]);
  } else {
    TQISPCamera::camera().setL_smartDataPath(found[Item::smartData]);
  }
  found.inMemory = provider.inMemory();
  state_->files.set(std::move(found));
  if (provider.refusal()) return callIfGiven(completion, false, provider.refusal());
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
