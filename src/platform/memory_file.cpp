/*
 * Puts bytes into an anonymous memory file, seals it against change, and hands out a path through
 * this process's descriptor table. The path can be turned back into the name that the file was
 * made with, by reading where its link leads.
 */
#include "platform/memory_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace talov7 {
namespace {

constexpr std::string_view kDescriptors = "/proc/self/fd/";

}  // namespace

std::shared_ptr<const MemoryFile> MemoryFile::make(const char* name, std::span<const std::uint8_t> bytes) {
  const int descriptor = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descriptor < 0) return nullptr;
  // Takes ownership of the descriptor at once, so that each early return below closes it.
  std::shared_ptr<const MemoryFile> file(new MemoryFile(descriptor));
  for (std::span<const std::uint8_t> left = bytes; !left.empty();) {
    // A write may take fewer bytes than offered, so the loop goes on with the rest.
    const ssize_t count = ::write(descriptor, left.data(), left.size());
    if (count <= 0) return nullptr;
    left = left.subspan(static_cast<std::size_t>(count));
  }
  // Nobody may change what it holds.
  if (fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return nullptr;
  return file;
}

MemoryFile::~MemoryFile() {
  ::close(descriptor_);
}

Path MemoryFile::path() const {
  return std::string(kDescriptors) + std::to_string(descriptor_);
}

std::optional<std::string> MemoryFile::nameAt(const Path& path) {
  if (!path.string().starts_with(kDescriptors)) return std::nullopt;
  // The system shows the file as "/memfd:<name> (deleted)".
  constexpr std::string_view kPrefix = "/memfd:";
  constexpr std::string_view kSuffix = " (deleted)";
  std::error_code error;
  const std::string target = std::filesystem::read_symlink(path, error).string();
  if (error || !target.starts_with(kPrefix) || !target.ends_with(kSuffix)) return std::nullopt;
  // "/memfd:font (deleted)" has 21 characters; without the 7 of the prefix and the 10 of the
  // suffix, the 4 of "font" remain.
  return target.substr(kPrefix.size(), target.size() - kPrefix.size() - kSuffix.size());
}

}  // namespace talov7
