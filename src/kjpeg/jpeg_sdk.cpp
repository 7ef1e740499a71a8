#include "talov7/kjpeg/jpeg_sdk.hpp"

#include <unistd.h>

#include <new>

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

/// The file behind any links, so that they survive its replacement; empty when it may not be changed.
Path writableTarget(const Path& path) {
  std::error_code ignored;
  Path target = std::filesystem::canonical(path, ignored);
  if (::access(target.c_str(), W_OK) != 0) target.clear();
  return target;
}

std::int32_t packInto(const Path& path, const Record* record) {
  const Source source(path);
  Ori_File_Data_t file{.file_data = source.data(), .file_len = source.size()};
  std::uint32_t size = 0;
  if (const std::int32_t code = kjpeg_coder_get_pack_size(record, &file, &size)) return code;
  console::print("cur_file_len = %u\n", size);

  const std::unique_ptr<std::uint8_t[]> packed(new (std::nothrow) std::uint8_t[size]);
  if (!packed) {
    reportNoSpace();
    return kFailed;
  }
  if (const std::int32_t code = kjpeg_coder_pack(record, &file, packed.get())) return code;
  return files::replace(path, {packed.get(), size}) ? kSuccess : kFailed;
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
  const std::int32_t code = packInto(writableTarget(path), record);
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
