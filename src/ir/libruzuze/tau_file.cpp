#include <cstdio>

#include "ir/libruzuze/library.hpp"
#include "talov7/ir/temp_correct.hpp"

namespace talov7::ruzuze {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

/// An entry as the file holds it, low byte first.
using Word = std::array<std::uint8_t, 2>;

/// The file, positioned at an entry; null after an error line.
File openAt(const char* function, const char* path, const char* mode, std::uint32_t index) {
  File file(std::fopen(path, mode), std::fclose);
  if (!file) {
    RUZUZE_ERROR_IN(function, "file open fail");
  } else if (std::fseek(file.get(), static_cast<long>(index * sizeof(Word)), SEEK_SET) != 0) {
    RUZUZE_ERROR_IN(function, "file seek fail");
    file.reset();
  }
  return file;
}

}  // namespace

int tau_data_read(const char* path, std::uint32_t index, std::uint16_t* tau) {
  if (path == nullptr || tau == nullptr) return RUZUZE_FAIL("file_name or tau_value is NULL");
  const File file = openAt(__func__, path, "rb", index);
  if (!file) return kFileFailure;
  Word word;
  if (std::fread(word.data(), word.size(), 1, file.get()) != 1) {
    RUZUZE_ERROR("file read fail");
    return kFileFailure;
  }
  *tau = word[0] | word[1] << 8;
  return kOk;
}

int tau_data_write(const char* path, std::uint32_t index, std::int32_t tau) {
  if (path == nullptr) return RUZUZE_FAIL("file_name or tau_value is NULL");
  File file = openAt(__func__, path, "rb+", index);
  if (!file) return kFileFailure;
  // The word only leaves the stream's buffer when the file is closed.
  const Word word{static_cast<std::uint8_t>(tau), static_cast<std::uint8_t>(tau >> 8)};
  if (std::fwrite(word.data(), word.size(), 1, file.get()) != 1 || std::fclose(file.release()) != 0) {
    RUZUZE_ERROR("file write fail");
    return kFileFailure;
  }
  return kOk;
}

}  // namespace talov7::ruzuze
