#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#pragma GCC visibility push(default)
namespace talov7 {

/// Why an operation failed: a code, the domain that gives the code its meaning, and texts for people.
struct Error {
  static constexpr const char* kDescriptionKey = "description";
  static constexpr const char* kFailureReasonKey = "failureReason";
  static constexpr const char* kRecoverySuggestionKey = "recoverySuggestion";
  /// What went wrong, in the calibration errors' own words.
  static constexpr const char* kInfoKey = "info";

  std::string domain;
  std::int64_t code = 0;
  std::map<std::string, std::string> userInfo;

  /// The text for people, with its cause: the description entry of `userInfo` followed by the failure
  /// reason where that adds to it, else by the code, as in "Unknown error. (error 64)"; or else the domain
  /// and the code, then the failure reason or else the info entry, as in "Calibration Error (error -101): no
  /// low point has been measured".
  std::string localizedDescription() const;

  bool operator==(const Error&) const = default;
};

/// Where an operation leaves its error. A caller that does not care passes null.
using ErrorOut = std::optional<Error>*;

/// Stores `error` (or clears it, with `std::nullopt`) when the caller asked for it.
inline void setError(ErrorOut out, std::optional<Error> error) {
  if (out != nullptr) *out = std::move(error);
}

}  // namespace talov7
#pragma GCC visibility pop
