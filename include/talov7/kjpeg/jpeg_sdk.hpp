#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "talov7/kjpeg/accessors.hpp"
#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Packs a photo record into a JPEG file and unpacks it again. Both run on the caller's thread, which may
/// be any, and answer with the coder's codes: 0, -1 for something missing or a failed read or write, -2
/// for wrong input.
class TQJPEGSDK {
 public:
  using Bean = std::shared_ptr<TQJPEGAllData>;
  using Customizer = std::function<void(const Bean& bean)>;
  using Completion = std::function<void(const Bean& bean, const std::optional<Path>& exportedJpeg)>;

  /// An object through which the static operations can be reached as well.
  static const TQJPEGSDK& helper();

  /// Puts the record into the file in place of the one that it holds, also where other programs' segments
  /// stand before it, and drops any further old one; all other segments stay. On failure the file is as it
  /// was; a header with a segment cut short gives -2. Either way the record loses its two factory tables:
  /// set them anew before packing it again.
  static std::int64_t packageJPEGWithFilePath(const Path& path, const Bean& bean);

  /// Reads the file into a new record, which `customizedBean` sees before and `completion` after, also on
  /// failure. `withoutImage` drops the three raw blocks; `exportImages` then writes them to Documents as
  /// new_test_image.bin, new_test_temp.bin and new_test_jpeg.jpg, the last of which `completion` is told.
  static std::int64_t unpackageJPEGWithFilePath(const Path& path, bool withoutImage, bool exportImages,
                                                const Customizer& customizedBean,
                                                const Completion& completion);
};

/// Carries the host's version text.
class TQJPEGPulicConfiger {
 public:
  const std::string& sdkVersion() const { return sdkVersion_; }
  void setSdkVersion(std::string version) { sdkVersion_ = std::move(version); }

 private:
  std::string sdkVersion_ = "EMPTY_SDK_VERSION";
};

/// The record's main fields as lines of text, for diagnostics; empty for null. Any thread.
std::string kjpegAllDataToString(const kjpeg::Kjpeg_AllData_t* record);

}  // namespace talov7
#pragma GCC visibility pop
