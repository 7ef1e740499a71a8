#pragma once

#include "camera/kit/receiver.hpp"
#include "camera/sequencer.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7 {

struct QVCameraController::State {
  static constexpr std::uint8_t kMaxFilterID = 12;
  /// Indexed by filter id. The entry of a filter that the camera did not report has the id 0.
  using FilterTable = std::array<_filterRange_t, kMaxFilterID + 1>;

  explicit State(QVCameraController& controller);

  static bool isFilterID(std::uint8_t id) { return id >= 1 && id <= kMaxFilterID; }

  int open();
  int readStreamModes();
  int readFilterTable();

  /// Tells the transport whether the camera is plugged in, and returns the same.
  bool refreshConnection();

  /// 0 when the session is open and the camera has reported the filter.
  int checkFilter(std::uint8_t id);

  void accessoryDidConnect(const Accessory& accessory);
  void accessoryDidDisconnect(const Accessory& accessory);

  QVSessionController& session = QVSessionController::sharedController();
  const std::shared_ptr<Receiver> receiver;
  Guarded<std::string> supportedProtocolsString;
  Guarded<std::vector<QVCameraConfig>> configs;
  Guarded<FilterTable> filer;
  Sequencer plugEvents;
  std::vector<notifications::Subscription> subscriptions;
};

}  // namespace talov7
