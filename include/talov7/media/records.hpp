#pragma once

#include <array>
#include <optional>
#include <string>

#include "talov7/media/bean_utils.hpp"
#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/platform/image.hpp"

// Every photo and video has a folder of its own, named after its creation time. A path is absent when the
// library's folder cannot be made, the time is missing or the name would lead out of the record's folder;
// an image is also absent when its file is. Any thread.

#pragma GCC visibility push(default)
namespace talov7 {

/// Documents/image and Documents/video, created when missing; nothing when that fails.
std::optional<Path> ImageSandBoxDir();
std::optional<Path> VideoSandBoxDir();

/// A photo of the media library.
struct KWImageModel {
  Data data;                              ///< The encoded photo; not kept in the index.
  Data originalData;                      ///< The lossless original; not kept in the index.
  std::optional<std::string> image_name;  ///< The photo's file name, usually ending in ".jpg".
  std::optional<double> create_time;      ///< Seconds since 1970; identifies the record.

  static constexpr std::array<KWProperty<KWImageModel>, 2> properties() {
    return {{{"image_name", &KWImageModel::image_name}, {"create_time", &KWImageModel::create_time}}};
  }

  /// "thumb_" and the name.
  std::string thumbName() const;

  /// The name with every ".jpg" turned into ".png"; a name without one gets ".png" appended.
  std::string originalImageName() const;

  /// The record's folder, and the photo, thumbnail and original in it.
  std::optional<Path> fullPathDocmentPath() const;
  std::optional<Path> fullPath() const;
  std::optional<Path> thumbFullPath() const;
  std::optional<Path> originalFullPath() const;

  /// Read from those files on every call.
  std::optional<Image> image() const;
  std::optional<Image> thumbImage() const;
  std::optional<Image> originalImage() const;
};

/// A video of the media library. The host puts the video itself at `fullPath`.
struct KWVideoModel {
  std::optional<std::string> video_name;  ///< The video's file name, usually ending in ".mp4".
  std::optional<double> create_time;      ///< Seconds since 1970; identifies the record.
  std::optional<double> duration;

  static constexpr std::array<KWProperty<KWVideoModel>, 3> properties() {
    return {{{"video_name", &KWVideoModel::video_name},
             {"create_time", &KWVideoModel::create_time},
             {"duration", &KWVideoModel::duration}}};
  }

  /// The first frame's name: every ".mp4" turned into ".jpg"; a name without one gets ".jpg" appended.
  std::string image_name() const;

  /// "thumb_" and the first frame's name.
  std::string thumbName() const;

  /// The record's folder, and the video and thumbnail in it. The original is the video.
  std::optional<Path> fullPathDocmentPath() const;
  std::optional<Path> fullPath() const;
  std::optional<Path> thumbFullPath() const;
  std::optional<Path> originalFullPath() const { return fullPath(); }

  /// The first frame and the thumbnail, read from their files on every call.
  std::optional<Image> image() const;
  std::optional<Image> thumbImage() const;
  std::optional<Image> originalImage() const { return image(); }
};

}  // namespace talov7
#pragma GCC visibility pop
