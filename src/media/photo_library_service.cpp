#include "talov7/media/photo_library_service.hpp"

#include <algorithm>
#include <set>

#include "media/exif.hpp"
#include "media/folder_edit.hpp"
#include "media/record_files.hpp"
#include "platform/temporaries.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/support/image_util.hpp"

namespace talov7 {
namespace {

using Completion = KWPhotoLibraryService::Completion;

constexpr double kThumbnailDivisor = 3;
constexpr double kThumbnailQuality = 1;

Path providedIndexPath() {
  const Path folder = sandbox::documents() / "db";
  files::ensureDirectory(folder);
  return folder / "photolibrary.sqlite";
}

void saveRow(const KWImageStorage& storage, const KWImageModel& record, const Completion& completion) {
  storage.saveImageModel(record, completion);
}

void saveRow(const KWVideoStorage& storage, const KWVideoModel& record, const Completion& completion) {
  storage.saveVideoModel(record, completion);
}

/// Saves the row and the files that `planFiles` plans in the record's folder: both, or neither, also when the
/// process stops midway (see `FolderEdit`). The files change before the commit, so that the index never
/// lists a record whose files are still to be written. `operation` is the public operation, which the log
/// lines name.
template <typename Storage, typename Record>
void store(const char* operation, const Storage& storage, const Record& record,
           const std::function<bool(FolderEdit&)>& planFiles, const Completion& completion) {
  const std::optional<Path> file = record.fullPath();
  if (!file || !storage.queue()) {
    KWLogInfoIn(operation, "refused: %s",
                !storage.queue()               ? "the index could not be opened"
                : record.fullPathDocmentPath() ? "the record's name is no plain file name"
                                               : "no creation time, or no library folder");
    if (completion) completion(false);
    return;
  }
  storage.queue()->inDatabase([&](Database& database) {
    // A change left unfinished in the folder is taken back before the next one is planned on what is there.
    // All under the index's write lock, so that no other process plans a change of the folder meanwhile;
    // while one has a change there, this one is refused.
    const Path folder = file->parent_path();
    FolderEdit edit(folder, operation);
    const bool recorded = database.inTransaction([&](Database& db, bool& rollback) {
      if (const std::optional<std::string> why = FolderEdit::whyNotUndoable(folder)) edit.refuse(*why);
      if (!edit.refusal().empty()) {
        rollback = true;
      } else if (!FolderEdit::takeBackUnfinished(operation, db, folder)) {
        edit.refuse("a change in it is unfinished");
        rollback = true;
      } else {
        rollback = !planFiles(edit) || !edit.record(db);
      }
    });
    const bool stored = recorded && database.inTransaction([&](Database&, bool& rollback) {
      saveRow(storage, record, [&](bool saved) {
        if (!saved) edit.refuse("the index refused the row: " + database.lastError());
        rollback = !saved || !edit.apply();
        if (!rollback && !edit.forget(database)) {
          edit.refuse("the index refused the change: " + database.lastError());
          rollback = true;
        }
      });
    });
    if (recorded) stored ? edit.keep() : edit.undo(database);
    if (!stored) {
      KWLogInfoIn(operation, "refused in %s: %s", folder.c_str(),
                  edit.refusal().empty() ? "the index refused the plan" : edit.refusal().c_str());
    }
    if (completion) completion(stored);
  });
}

/// Plans to write the bytes; false when there are none to write.
bool write(FolderEdit& edit, const std::string& name, const std::optional<Data>& bytes, const char* what) {
  if (!bytes) {
    KWLogInfoIn(edit.operation(), "create %s done %d", what, false);
    edit.refuse(std::string("the ") + what + " could not be made");
    return false;
  }
  edit.write(name, *bytes, what);
  return true;
}

std::optional<Data> thumbnailOf(const Image& image) {
  const Size size = image.size();
  const std::optional<Image> small =
      KWImageUtil::scaleToSize(image, {size.width / kThumbnailDivisor, size.height / kThumbnailDivisor});
  return small ? small->encodeJpeg(kThumbnailQuality) : std::nullopt;
}

/// Whether the record's file has been renamed through another copy of the record. Renaming this copy would
/// find nothing to move, and leave a row that leads to no file.
template <typename Storage, typename Record>
bool isOutOfDate(const Storage& storage, const Record& record) {
  if (!record.create_time) return false;
  const std::vector<Dictionary> rows = storage.fetchObjects(
      "SELECT * FROM " + Database::quoted(Storage::kTable) + " WHERE create_time = ?", {*record.create_time});
  if (rows.empty()) return false;
  const std::optional<Path> listed = KWBeanUtils::objectForClass<Record>(rows.front()).fullPath();
  return listed && listed != record.fullPath() && files::exists(*listed);
}

template <typename Storage, typename Record>
void renameRecord(const char* operation, const Storage& storage, Record& record,
                  std::optional<std::string> Record::*name, const std::string& newName, const char* what,
                  const Completion& completion) {
  Record renamed = record;
  renamed.*name = newName;

  // A record whose old name is unusable has no files, and that name must not lead to anyone else's.
  std::vector<FolderEdit::Renaming> renamings;
  if (record.fullPath()) {
    const auto from = fileNamesOf(record);
    const auto to = fileNamesOf(renamed);
    for (std::size_t i = 0; i < from.size(); ++i) renamings.push_back({from[i], to[i]});
  }
  // Planned under the index's write lock, so that no other process renames the record in between.
  const auto moveFiles = [&](FolderEdit& edit) {
    if (isOutOfDate(storage, record)) {
      edit.refuse("the record has been renamed since it was read");
      return false;
    }
    return edit.rename(renamings);
  };
  const auto finish = [&](bool stored) {
    KWLogInfoIn(operation, "rename %s done %d", what, stored);
    if (stored) record = renamed;
    if (completion) completion(stored);
  };
  store(operation, storage, renamed, moveFiles, finish);
}

template <typename Storage, typename Record>
void deleteRecords(const char* operation, const Storage& storage, const std::vector<Record>& records) {
  for (const Record& record : records) {
    const std::optional<Path> folder = record.fullPathDocmentPath();
    if (!folder || !storage.queue()) {
      KWLogInfoIn(
          operation, "delete refused: %s",
          !storage.queue() ? "the index could not be opened" : "no creation time, or no library folder");
      continue;
    }
    // The removal of the folder is recorded with the row's deletion and done once that has committed,
    // while the queue is still held, so that it cannot take a new save with it. A change still unfinished in
    // the folder is taken back first; one that another process is making keeps the record.
    storage.queue()->inDatabase([&](Database& database) {
      std::string refusal;
      const bool removed = database.inTransaction([&](Database& db, bool& rollback) {
        if (const std::optional<std::string> why = FolderEdit::whyNotUndoable(*folder)) {
          refusal = *why;
        } else if (!FolderEdit::takeBackUnfinished(operation, db, *folder)) {
          refusal = "a change in its folder is unfinished";
        }
        if (!refusal.empty()) {
          rollback = true;
          return;
        }
        storage.removeObjectsFrom(Storage::kTable, "create_time = :time", {{"time", *record.create_time}},
                                  [&](bool done) {
                                    if (!done) refusal = "the index refused the deletion: " + db.lastError();
                                    if (done) refusal = FolderEdit::recordRemoval(db, *folder).value_or("");
                                    rollback = !refusal.empty();
                                  });
      });
      if (removed) {
        FolderEdit::discard(operation, database, *folder);
      } else {
        KWLogInfoIn(operation, "delete %s refused: %s", folder->c_str(),
                    refusal.empty() ? "the index refused the deletion" : refusal.c_str());
      }
    });
  }
}

/// Whether a folder is there under the name, not a link, which may lead out of the library.
bool isRealFolder(const Path& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::directory;
}

/// Sweeps the hidden files that steps leave behind, except where another process has a change recorded. A
/// folder without a row stays: the library's own are removed through their recorded changes, and any other
/// is a host's (a video put there before its record is saved) or that of a record whose row is lost.
void sweepLibrary(const Path& library, const std::set<Path>& unfinished) {
  const Path place = FolderEdit::placeOf(library);
  if (!isRealFolder(place)) return;
  FolderEdit::sweep(place);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(place, error), end; !error && entry != end;
       entry.increment(error)) {
    const Path folder = entry->path();
    if (isRealFolder(folder) && !FolderEdit::isLeftBehind(folder) &&
        unfinished.count(library / folder.filename()) == 0)
      FolderEdit::sweep(folder);
  }
}

/// Makes the library whole after a process stopped midway: takes back the changes that were not committed,
/// then sweeps. It holds the index's write lock meanwhile, so that no other process can plan a change that
/// the sweep would not know of. The log lines name `operation`.
void repair(const char* operation, const KWImageStorage& imageStorage, const Path& index) {
  // A settings file's temporary that a killed writer left goes too, as every open of the library is a
  // start of the app.
  files::sweepTemporaries(sandbox::preferences());
  if (!imageStorage.queue()) return;
  imageStorage.queue()->inTransaction([&](Database& database, bool&) {
    FolderEdit::takeBackUnfinished(operation, database);
    const std::set<Path> unfinished = FolderEdit::unfinishedFolders(database);
    // Only folders that are there: opening creates none.
    const Path documents = sandbox::documents();
    sweepLibrary(documents / "image", unfinished);
    sweepLibrary(documents / "video", unfinished);
    FolderEdit::sweep(index.parent_path());
    FolderEdit::sweepLocks();
  });
}

}  // namespace

KWPhotoLibraryService::KWPhotoLibraryService()
    : imageStorage_((FolderEdit::resolveLibraries(), providedIndexPath())),
      videoStorage_(providedIndexPath()) {
  repair(__func__, imageStorage_, providedIndexPath());
}

void KWPhotoLibraryService::saveImageModel(const KWImageModel& model,
                                           const std::optional<Data>& updateSandBoxData,
                                           const Completion& comletion) const {
  const auto writeFiles = [&](FolderEdit& edit) {
    return !updateSandBoxData || write(edit, model.image_name.value_or(""), updateSandBoxData, "image");
  };
  store(__func__, imageStorage_, model, writeFiles, comletion);
}

void KWPhotoLibraryService::saveImageModel(const KWImageModel& model,
                                           const std::optional<Data>& updateSandBoxData,
                                           const Image& orgImage, const Completion& comletion) const {
  const auto writeFiles = [&](FolderEdit& edit) {
    return !updateSandBoxData ||
           (write(edit, model.image_name.value_or(""), updateSandBoxData, "image") &&
            write(edit, model.originalImageName(), model.originalData, "original image") &&
            write(edit, model.thumbName(), thumbnailOf(orgImage), "thumb image"));
  };
  store(__func__, imageStorage_, model, writeFiles, comletion);
}

void KWPhotoLibraryService::saveVideoMode(const KWVideoModel& model,
                                          const std::optional<Data>& firstFrameData,
                                          const Completion& comletion) const {
  const auto writeFiles = [&](FolderEdit& edit) {
    return !firstFrameData || write(edit, model.image_name(), firstFrameData, "image");
  };
  store(__func__, videoStorage_, model, writeFiles, comletion);
}

void KWPhotoLibraryService::saveVideoMode(const KWVideoModel& model,
                                          const std::optional<Data>& firstFrameData, const Image& orgImage,
                                          const Completion& comletion) const {
  const auto writeFiles = [&](FolderEdit& edit) {
    return !firstFrameData || (write(edit, model.image_name(), firstFrameData, "video") &&
                               write(edit, model.thumbName(), thumbnailOf(orgImage), "video thumb image"));
  };
  store(__func__, videoStorage_, model, writeFiles, comletion);
}

void KWPhotoLibraryService::renameImageModel(KWImageModel& model, const std::string& rename,
                                             const Completion& comletion) const {
  renameRecord(__func__, imageStorage_, model, &KWImageModel::image_name, rename, "image", comletion);
}

void KWPhotoLibraryService::renameVideoModel(KWVideoModel& model, const std::string& rename,
                                             const Completion& comletion) const {
  renameRecord(__func__, videoStorage_, model, &KWVideoModel::video_name, rename, "video", comletion);
}

void KWPhotoLibraryService::getImageModels(
    const std::function<void(std::vector<KWImageModel>)>& completion) const {
  imageStorage_.getImageModels(completion);
}

void KWPhotoLibraryService::getVideoModels(
    const std::function<void(std::vector<KWVideoModel>)>& completion) const {
  videoStorage_.getVideoModels(completion);
}

std::vector<KWPhotoLibraryService::Record> KWPhotoLibraryService::getAllDatas() const {
  std::vector<Record> all;
  const auto add = [&](const auto& records) { all.insert(all.end(), records.begin(), records.end()); };
  getImageModels(add);
  getVideoModels(add);
  const auto timeOf = [](const Record& record) {
    return std::visit([](const auto& r) { return r.create_time; }, record);
  };
  std::stable_sort(all.begin(), all.end(),
                   [&](const Record& a, const Record& b) { return timeOf(a) < timeOf(b); });
  return all;
}

void KWPhotoLibraryService::deleteImages(const std::vector<KWImageModel>& models) const {
  deleteRecords(__func__, imageStorage_, models);
}

void KWPhotoLibraryService::deleteVideos(const std::vector<KWVideoModel>& models) const {
  deleteRecords(__func__, videoStorage_, models);
}

std::optional<Data> KWPhotoLibraryService::setGPSInfoToImageData(const Data& imageData, double lan,
                                                                 double lon) {
  return exif::withLocation(imageData.bytes(), {lan, lon});
}

std::optional<Dictionary> KWPhotoLibraryService::getImageGPSInfo(const Data& imageData) {
  const Value properties = exif::properties(imageData.bytes()).value_or(Dictionary());
  KWLogInfo("Properties %s", properties.toJson().c_str());
  const Dictionary* gps = properties[exif::kGpsKey].dictionary();
  return gps != nullptr ? std::optional(*gps) : std::nullopt;
}

}  // namespace talov7
