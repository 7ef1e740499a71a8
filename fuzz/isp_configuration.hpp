#pragma once

#include <cJSON.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talov7::fuzz {

/// A configuration file that is being changed. A key is a path, as in "agc/agc_v3/weight_value/2".
class Configuration {
 public:
  explicit Configuration(bool gainHigh);

  /// The keys that the ISP looks up while `work` runs, whether its file has them or not.
  static std::vector<std::string> keysAskedFor(const std::function<void()>& work);

  bool has(const std::string& key) const;

  /// Puts the text into the file as it stands, so it need not be JSON. Missing sections are made.
  void set(const std::string& key, const std::string& text);
  void remove(const std::string& key);

  std::string text() const;

 private:
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> tree_;
};

}  // namespace talov7::fuzz
