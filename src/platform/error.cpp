#include "talov7/platform/error.hpp"

namespace talov7 {
namespace {

/// The entry of `userInfo` under `key`, or empty.
std::string entry(const std::map<std::string, std::string>& userInfo, const char* key) {
  const auto found = userInfo.find(key);
  return found == userInfo.end() ? std::string() : found->second;
}

}  // namespace

std::string Error::localizedDescription() const {
  std::string description = entry(userInfo, kDescriptionKey);
  const std::string reason = entry(userInfo, kFailureReasonKey);
  // A host that prints only the description must still learn why: the cause follows whatever text there is,
  // unless that text says it already. A text that is its own cause may stand for several codes (the camera's
  // "Unknown error." does), so the code follows it.
  if (!description.empty()) {
    if (reason.empty() || description.find(reason) != std::string::npos) {
      return description + " (error " + std::to_string(code) + ")";
    }
    return description + " " + reason;
  }
  std::string text = domain + " (error " + std::to_string(code) + ")";
  const std::string cause = reason.empty() ? entry(userInfo, kInfoKey) : reason;
  if (!cause.empty()) text += ": " + cause;
  return text;
}

}  // namespace talov7
