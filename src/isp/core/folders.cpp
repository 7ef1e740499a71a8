#include "talov7/isp/isp_client.hpp"

#include <algorithm>

#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

std::optional<Path> gainFolder(const Path& parent, bool gainHigh) {
  Path folder = parent / (gainHigh ? "high" : "low");
  if (!files::ensureDirectory(folder)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<Path> ISPCalSandBoxDir(bool gainHigh, const std::string& productName) {
  const Path name = Path(productName).relative_path();
  if (std::find(name.begin(), name.end(), "..") != name.end()) return std::nullopt;
  return gainFolder(sandbox::documents() / "isp_cal" / name, gainHigh);
}

std::optional<Path> ISPCalFetchDataBoxDir(bool gainHigh) {
  return gainFolder(sandbox::documents() / "fetch_data", gainHigh);
}

}  // namespace talov7
