#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "talov7/media/record_storage.hpp"
#include "talov7/media/records.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A name for hosts to announce their changes to the library under. The SDK does not post it.
inline constexpr const char* KWPhotoLibraryDataChangedNotification = "KWPhotoLibraryDataChangedNotification";

/// The media library: photos and videos in the sandbox, and their index Documents/db/photolibrary.sqlite.
///
/// Any thread. Every operation returns after its completion has run; that of a save or rename runs on the
/// database queue and may be empty. A save, re-save, rename or delete changes the row and all the files, or
/// none of them: a save or rename completes with true exactly when it was committed. When a step fails or the
/// process stops midway, whatever was done is taken back, at the latest by the next open. A record needs a
/// creation time and a plain file name (no slash, "." or "..").
class KWPhotoLibraryService {
 public:
  using Completion = KWDefaultStorage::Completion;
  using Record = std::variant<KWImageModel, KWVideoModel>;

  /// Opens the index, creating or upgrading it as needed. One too damaged for that is left as it is:
  /// saves and renames then fail, and lists are empty.
  ///
  /// Then it makes the library whole after a process that stopped midway: it takes back the changes that
  /// were not committed, finishes the removal of deleted records' folders, and removes the hidden files
  /// (".talov7-…") that the steps leave behind, sparing those of a change that another running process is
  /// making. A folder that no change of the library names is left alone, even without a row: a host's video
  /// put there before its record is saved stays.
  KWPhotoLibraryService();

  const KWImageStorage& imageStorage() const { return imageStorage_; }
  const KWVideoStorage& videoStorage() const { return videoStorage_; }

  /// Stores the row and, when given, the encoded photo as it stands. A record with the same creation time
  /// is replaced.
  void saveImageModel(const KWImageModel& model, const std::optional<Data>& updateSandBoxData,
                      const Completion& comletion) const;

  /// The same, and beside the photo the record's `originalData` and a thumbnail, a third of `orgImage`'s
  /// size.
  void saveImageModel(const KWImageModel& model, const std::optional<Data>& updateSandBoxData,
                      const Image& orgImage, const Completion& comletion) const;

  /// Stores the row and, when given, the encoded first frame. The video itself is the host's to write.
  void saveVideoMode(const KWVideoModel& model, const std::optional<Data>& firstFrameData,
                     const Completion& comletion) const;

  /// The same, and beside the first frame a thumbnail, a third of `orgImage`'s size.
  void saveVideoMode(const KWVideoModel& model, const std::optional<Data>& firstFrameData,
                     const Image& orgImage, const Completion& comletion) const;

  /// Renames the record, its row and those of its files that exist, but never over another file. It fails
  /// for a copy from before another rename. After a failure the record has its old name.
  void renameImageModel(KWImageModel& model, const std::string& rename, const Completion& comletion) const;
  void renameVideoModel(KWVideoModel& model, const std::string& rename, const Completion& comletion) const;

  /// Hand all records of their kind to the completion, on the calling thread. No image is read.
  void getImageModels(const std::function<void(std::vector<KWImageModel>)>& completion) const;
  void getVideoModels(const std::function<void(std::vector<KWVideoModel>)>& completion) const;

  /// All photos and videos, oldest first.
  std::vector<Record> getAllDatas() const;

  /// Delete the row and, once that has committed, the whole folder of each record's creation time; a process
  /// that stops in between leaves the folder to be removed at the next open. A row that cannot be deleted, or
  /// whose folder another process is changing, keeps its folder.
  void deleteImages(const std::vector<KWImageModel>& models) const;
  void deleteVideos(const std::vector<KWVideoModel>& models) const;

  /// The JPEG or PNG file with the place (degrees; north and east positive) in its EXIF GPS tags. The picture
  /// is not encoded anew. Nothing for other bytes, or for a place that is not on the globe.
  static std::optional<Data> setGPSInfoToImageData(const Data& imageData, double lan, double lon);

  /// The file's GPS tags, among them "Latitude" and "Longitude" (degrees without a sign) with "LatitudeRef"
  /// ("N" or "S") and "LongitudeRef" ("E" or "W"). Nothing when it has none or is no image.
  static std::optional<Dictionary> getImageGPSInfo(const Data& imageData);

 private:
  KWImageStorage imageStorage_;
  KWVideoStorage videoStorage_;
};

}  // namespace talov7
#pragma GCC visibility pop
