#include "talov7/kjpeg/jpeg_sdk.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "kjpeg/buffers.hpp"
#include "talov7/kjpeg/coder.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

using namespace kjpeg;

struct Export {
  Buffer block;
  const char* name;
};

constexpr const char* kExportedJpeg = "new_test_jpeg.jpg";
constexpr Export kExports[] = {
    {kIrBlock, "new_test_image.bin"},
    {kTempBlock, "new_test_temp.bin"},
    {kVlBlock, kExportedJpeg},
};

[[gnu::constructor]] void printErrorsOnly() {
  kjpeg_log_register(1);
}

void reportNoSpace() {
  console::log("there is no more space!");
}

/// A file's bytes as the coder takes them: with a null pointer when they cannot be had.
class Source {
 public:
  explicit Source(const Path& path) {
    if (files::size(path) > UINT32_MAX) return;
    try {
      content_ = files::read(path);
    } catch (const std::bad_alloc&) {
      reportNoSpace();
    }
  }

  /// Not null for an empty file, which is there but no JPEG.
  const std::uint8_t* data() const {
    static constexpr std::uint8_t kNoBytes = 0;
    if (!content_) return nullptr;
    return content_->empty() ? &kNoBytes : content_->data();
  }

  std::uint32_t size() const { return content_ ? content_->size() : 0; }

 private:
  std::optional<Data> content_;
};

/// A pack that failed, with the file and the cause, so that a host that gets only the code can be told why.
std::int32_t reportPackFailure(const Path& path, std::int32_t code, const std::string& cause) {
  console::log("libkjpeg error [packageJPEGWithFilePath] %s cannot be packed: %s", path.c_str(),
               cause.c_str());
  return code;
}

std::string causeOf(int error) {
  return error != 0 ? std::strerror(error) : "a step failed";
}

/// The file behind any links, so that they survive its replacement; empty, and why, when it may not be
/// changed.
Path writableTarget(const Path& path, std::string& cause) {
  std::error_code error;
  Path target = std::filesystem::canonical(path, error);
  if (error) {
    const Path folder = path.parent_path();
    cause = !folder.empty() && !files::exists(folder)
                ? "its folder " + folder.string() + " does not exist"
                : "there is no photo there to pack into (" + error.message() + ")";
    return {};
  }
  if (::access(target.c_str(), W_OK) != 0) {
    cause = "it cannot be written (" + causeOf(errno) + ")";
    target.clear();
  }
  return target;
}

std::int32_t packInto(const Path& path, const Record* record) {
  std::string cause;
  const Path target = writableTarget(path, cause);
  if (target.empty()) return reportPackFailure(path, kFailed, cause);
  const Source source(target);
  Ori_File_Data_t file{.file_data = source.data(), .file_len = source.size()};
  std::uint32_t size = 0;
  if (const std::int32_t code = kjpeg_coder_get_pack_size(record, &file, &size)) {
    const char* why = record == nullptr          ? "there is no record to pack"
                      : source.data() == nullptr ? "it cannot be read"
                      : source.size() == 0
                          ? "it is empty, not a JPEG"
                          : "the coder refused the record or the file (its error line says which)";
    return reportPackFailure(path, code, why);
  }
  console::print("cur_file_len = %u\n", size);

  const std::unique_ptr<std::uint8_t[]> packed(new (std::nothrow) std::uint8_t[size]);
  if (!packed) {
    reportNoSpace();
    return kFailed;
  }
  if (const std::int32_t code = kjpeg_coder_pack(record, &file, packed.get())) {
    return reportPackFailure(path, code, "the record does not fit into it");
  }
  errno = 0;
  if (files::replace(target, {packed.get(), size})) return kSuccess;
  return reportPackFailure(path, kFailed, "it cannot be replaced (" + causeOf(errno) + ")");
}

/// The path of the visible-light picture; nothing when a file cannot be written.
std::optional<Path> exportBlocks(const Record& record) {
  const Path folder = sandbox::documents();
  for (const auto& [block, name] : kExports) {
    if (!files::replace(folder / name, block.bytes(record))) return std::nullopt;
  }
  return folder / kExportedJpeg;
}

}  // namespace

const TQJPEGSDK& TQJPEGSDK::helper() {
  static constexpr TQJPEGSDK kHelper;
  return kHelper;
}

std::int64_t TQJPEGSDK::packageJPEGWithFilePath(const Path& path, const Bean& bean) {
  Record* record = bean ? bean->allData() : nullptr;
  const std::int32_t code = packInto(path, record);
  if (record != nullptr) {
    for (const Buffer& table : kTables) table.release(*record);
  }
  return code;
}

std::int64_t TQJPEGSDK::unpackageJPEGWithFilePath(const Path& path, bool withoutImage, bool exportImages,
                                                  const Customizer& customizedBean,
                                                  const Completion& completion) {
  const Bean bean = TQJPEGAllData::create();
  if (customizedBean) customizedBean(bean);
  Record& record = *bean->allData();

  // Whatever fails the first call fails the second too, once that has read what it can.
  const Source source(path);
  kjpeg_coder_unpack_init(source.data(), source.size(), &record);
  std::int32_t code = kjpeg_coder_unpack(source.data(), source.size(), &record);

  if (withoutImage) {
    for (const Buffer& block : kRawBlocks) block.release(record);
  }
  std::optional<Path> exported;
  if (exportImages) {
    exported = exportBlocks(record);
    if (!exported && code == kSuccess) code = kFailed;
  }
  if (completion) completion(bean, exported);
  return code;
}

}  // namespace talov7
