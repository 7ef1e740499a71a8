#pragma once

#include <atomic>

#include "camera/kit/session_controller.hpp"
#include "camera/kit/stream_parser.hpp"
#include "platform/guarded.hpp"
#include "talov7/camera/camera_controller.hpp"

namespace talov7 {

/// Parses the transport's reads and sends each find its way: acknowledgements to the command in hand, frames
/// to the controller's delegate, and vendor data into stores that any thread may read.
class Receiver final : public QVSessionControllerDelegate, private StreamParser::Listener {
 public:
  Receiver(QVCameraController& controller, QVSessionController& session)
      : controller_(controller), session_(session) {}

  void didReceivedData(wire::Bytes read, bool startsAfresh) override {
    if (startsAfresh) parser_.reset();
    parser_.parse(read, vendorDataMode);
  }

  Guarded<std::weak_ptr<QVCameraControllerDelegate>> delegate;
  std::atomic<VendorDataMode> vendorDataMode = VendorDataMode::registerTable;
  /// The last register table and the last whole I2C vendor frame.
  Guarded<Data> vendorData;
  Guarded<Data> vendorI2cData;

 private:
  void didParseAcknowledgement(std::uint8_t status) override { session_.acknowledge(status); }
  void didParseRegisterTable(wire::Bytes table) override { vendorData.set(Data::copyOf(table)); }
  void didParseI2cFrame(wire::Bytes frame) override { vendorI2cData.set(Data::copyOf(frame)); }

  void didParseFrame(wire::Bytes frame) override {
    if (const auto target = delegate.get().lock()) target->cameraController(controller_, Data::copyOf(frame));
  }

  QVCameraController& controller_;
  QVSessionController& session_;
  StreamParser parser_{*this};
};

}  // namespace talov7
