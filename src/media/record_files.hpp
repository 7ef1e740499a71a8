#pragma once

#include <array>
#include <string>

#include "talov7/media/records.hpp"

namespace talov7 {

/// The names of the files that a record's row names in its folder: the photo or video, its thumbnail, and
/// its original or first frame.
inline std::array<std::string, 3> fileNamesOf(const KWImageModel& photo) {
  return {photo.image_name.value_or(""), photo.thumbName(), photo.originalImageName()};
}

inline std::array<std::string, 3> fileNamesOf(const KWVideoModel& video) {
  return {video.video_name.value_or(""), video.thumbName(), video.image_name()};
}

}  // namespace talov7
