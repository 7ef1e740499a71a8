#include "talov7/platform/bundle.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"

namespace talov7::bundle {
namespace {

/// The file that this code was loaded from. The kernel's answer is absolute, unlike the loader's, so it
/// holds after the host has changed its working directory.
Path ownFile() {
  const auto address = reinterpret_cast<std::uintptr_t>(&ownFile);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream(line) >> std::hex >> begin >> dash >> end;
    const std::size_t name = line.find('/');
    if (address >= begin && address < end && name != std::string::npos) return line.substr(name);
  }
  return {};
}

std::optional<Path> locate() {
  const Path folder = ownFile().parent_path();
  if (folder.empty()) return std::nullopt;
  for (const char* data : {TALOV7_INSTALLED_DATA, "../share"}) {
    std::error_code error;
    Path found = std::filesystem::canonical(folder / data / "talov7/TQBundle.bundle", error);
    if (!error) return found;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Path> path() {
  static Immortal<Guarded<std::optional<Path>>> cache;
  return cache->with([](std::optional<Path>& found) {
    if (!found) found = locate();
    return found;
  });
}

bool contains(const Path& file) {
  const std::optional<Path> root = path();
  if (!root) return false;
  std::error_code ignored;
  const Path resolved = std::filesystem::weakly_canonical(file, ignored);
  return std::mismatch(root->begin(), root->end(), resolved.begin(), resolved.end()).first == root->end();
}

}  // namespace talov7::bundle
