#include "talov7/platform/error.hpp"

namespace talov7 {

std::string Error::localizedDescription() const {
  const auto description = userInfo.find(kDescriptionKey);
  if (description != userInfo.end()) return description->second;
  return domain + " (error " + std::to_string(code) + ")";
}

}  // namespace talov7
