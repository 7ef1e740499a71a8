#include "talov7/media/records.hpp"

#include <charconv>
#include <cmath>

#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

constexpr const char* kThumbnailPrefix = "thumb_";

std::optional<Path> providedFolder(const char* name) {
  Path folder = sandbox::documents() / name;
  if (!files::ensureDirectory(folder)) return std::nullopt;
  return folder;
}

/// The folder is named by the shortest decimal text that reads back as the same time, so two records
/// share a folder exactly when they share a row.
std::optional<Path> recordFolder(const std::optional<Path>& library, std::optional<double> time) {
  if (!library || !time || !std::isfinite(*time)) return std::nullopt;
  char text[400];                                 // Holds any finite double without an exponent.
  const double seconds = *time == 0 ? 0 : *time;  // The index does not tell -0 from 0.
  char* end = std::to_chars(std::begin(text), std::end(text), seconds, std::chars_format::fixed).ptr;
  return *library / std::string(text, end);
}

bool isPlainFileName(std::string_view name) {
  constexpr std::string_view kSeparators("/\0", 2);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kSeparators) == name.npos;
}

std::optional<Path> fileIn(const std::optional<Path>& folder, const std::optional<std::string>& name) {
  if (!folder || !name || !isPlainFileName(*name)) return std::nullopt;
  return *folder / *name;
}

std::optional<Path> beside(const std::optional<Path>& file, const std::string& name) {
  if (!file) return std::nullopt;
  return file->parent_path() / name;
}

/// Always differs from the name, so a companion file cannot take the place of the photo or video.
std::string companionName(std::string name, std::string_view extension, std::string_view replacement) {
  std::size_t at = name.find(extension);
  if (at == std::string::npos) name += replacement;
  for (; at != std::string::npos; at = name.find(extension, at + replacement.size())) {
    name.replace(at, extension.size(), replacement);
  }
  return name;
}

std::optional<Image> pictureAt(const std::optional<Path>& file) {
  return file ? Image::load(*file) : std::nullopt;
}

}  // namespace

std::optional<Path> ImageSandBoxDir() {
  return providedFolder("image");
}

std::optional<Path> VideoSandBoxDir() {
  return providedFolder("video");
}

std::string KWImageModel::thumbName() const {
  return kThumbnailPrefix + image_name.value_or("");
}

std::string KWImageModel::originalImageName() const {
  return companionName(image_name.value_or(""), ".jpg", ".png");
}

std::optional<Path> KWImageModel::fullPathDocmentPath() const {
  return recordFolder(ImageSandBoxDir(), create_time);
}

std::optional<Path> KWImageModel::fullPath() const {
  return fileIn(fullPathDocmentPath(), image_name);
}

std::optional<Path> KWImageModel::thumbFullPath() const {
  return beside(fullPath(), thumbName());
}

std::optional<Path> KWImageModel::originalFullPath() const {
  return beside(fullPath(), originalImageName());
}

std::optional<Image> KWImageModel::image() const {
  return pictureAt(fullPath());
}

std::optional<Image> KWImageModel::thumbImage() const {
  return pictureAt(thumbFullPath());
}

std::optional<Image> KWImageModel::originalImage() const {
  return pictureAt(originalFullPath());
}

std::string KWVideoModel::image_name() const {
  return companionName(video_name.value_or(""), ".mp4", ".jpg");
}

std::string KWVideoModel::thumbName() const {
  return kThumbnailPrefix + image_name();
}

std::optional<Path> KWVideoModel::fullPathDocmentPath() const {
  return recordFolder(VideoSandBoxDir(), create_time);
}

std::optional<Path> KWVideoModel::fullPath() const {
  return fileIn(fullPathDocmentPath(), video_name);
}

std::optional<Path> KWVideoModel::thumbFullPath() const {
  return beside(fullPath(), thumbName());
}

std::optional<Image> KWVideoModel::image() const {
  return pictureAt(beside(fullPath(), image_name()));
}

std::optional<Image> KWVideoModel::thumbImage() const {
  return pictureAt(thumbFullPath());
}

}  // namespace talov7
