#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "isp/core/calibration_tables.hpp"
#include "isp/core/folders.hpp"
#include "talov7/isp/isp_client.hpp"

namespace talov7::isp {

/// What the configuration's tables are checked against.
inline TableScope scopeOf(const TQISPClientConfiger& configer) {
  const auto side = [](std::int32_t length) { return static_cast<std::size_t>(std::max(length, 0)); };
  return {configer.gainHigh, side(configer.cropRowSize) * side(configer.cropColSize)};
}

/// The files that the user's calibrations leave, for the current gain and camera.
struct UserFiles {
  static constexpr const char* kGains = "k_data.bin";
  static constexpr const char* kOffsets = "b_data.bin";
  static constexpr const char* kOffsetCodes = "ooc_data.bin";
  static constexpr const char* kDriftGains = "new_kt_data.bin";
  static constexpr const char* kDriftOffsets = "new_bt_data.bin";

  /// Nothing when the folder cannot be made.
  std::optional<Path> path(const char* name) const {
    const std::optional<Path> folder = ISPCalSandBoxDir(configer.gainHigh, productCalDocumentName);
    return folder ? std::optional(*folder / name) : std::nullopt;
  }

  /// Where `path` leads, whether or not the folder can be made.
  Path place(const char* name) const {
    return ispCalFolder(configer.gainHigh, productCalDocumentName) / name;
  }

  const TQISPClientConfiger& configer;
  std::string productCalDocumentName = {};
};

}  // namespace talov7::isp
