#include "platform/memory_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace talov7 {

std::shared_ptr<const MemoryFile> MemoryFile::make(const char* name, std::span<const std::uint8_t> bytes) {
  const int descriptor = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descriptor < 0) return nullptr;
  std::shared_ptr<const MemoryFile> file(new MemoryFile(descriptor));
  for (std::span<const std::uint8_t> left = bytes; !left.empty();) {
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
  return "/proc/self/fd/" + std::to_string(descriptor_);
}

}  // namespace talov7
