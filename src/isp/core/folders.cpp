/*
 * Names the calibration and fetched-data folders under the sandbox's documents, with a "high" or
 * "low" folder for the gain at the end. ispCalFolder only builds a path; the other two also create
 * the folder and give nothing when that fails.
 */
#include "isp/core/folders.hpp"

#include <algorithm>

#include "talov7/isp/isp_client.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

Path gainFolder(const Path& parent, bool gainHigh) {
  return parent / (gainHigh ? "high" : "low");
}

std::optional<Path> made(Path folder) {
  if (!files::ensureDirectory(folder)) return std::nullopt;
  return folder;
}

}  // namespace

Path isp::ispCalFolder(bool gainHigh, const std::string& productName) {
  return gainFolder(sandbox::documents() / "isp_cal" / Path(productName).relative_path(), gainHigh);
}

std::optional<Path> ISPCalSandBoxDir(bool gainHigh, const std::string& productName) {
  // Without its root an absolute name cannot replace the documents folder when joined.
  const Path name = Path(productName).relative_path();
  // Refused before any folder is made.
  if (std::find(name.begin(), name.end(), "..") != name.end()) return std::nullopt;
  return made(isp::ispCalFolder(gainHigh, productName));
}

std::optional<Path> ISPCalFetchDataBoxDir(bool gainHigh) {
  return made(gainFolder(sandbox::documents() / "fetch_data", gainHigh));
}

}  // namespace talov7
