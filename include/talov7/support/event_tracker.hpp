#pragma once

#include <string>

#include "talov7/platform/value.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Builds event records that describe the device and the host app. It neither sends nor stores them.
/// Any thread.
class KWEventTracker {
 public:
  static KWEventTracker& sharedInstance();

  /// The properties of every record, collected when the tracker was created.
  const Dictionary& automaticProperties() const { return automaticProperties_; }

  /// Those properties as they are now. A name or version that the host has not given is left out.
  static Dictionary collectAutomaticProperties();

  /// The hardware model identifier.
  static std::string deviceModel();

  /// The record of an event: "event", "time" (milliseconds since 1970) and "properties", which are the
  /// automatic ones overlaid by those given.
  Dictionary track(const std::string& event, Dictionary properties = {}) const;

 private:
  KWEventTracker() = default;

  const Dictionary automaticProperties_ = collectAutomaticProperties();
};

}  // namespace talov7
#pragma GCC visibility pop
