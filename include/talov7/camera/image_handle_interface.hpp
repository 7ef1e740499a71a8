#pragma once

#include <string>

#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"
#include "talov7/platform/image.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// What an observer of the camera or of the client can hear; it overrides the messages that it wants.
/// The first five come from the camera facade, in order, on its observer queue.
class TQISPImageHandleInterface {
 public:
  virtual ~TQISPImageHandleInterface() = default;

  /// The camera was plugged in. No session is open yet.
  virtual void didReceiveConnectNotification() {}

  /// The camera was unplugged. Stream and session have ended.
  virtual void didReceiveDisconnectNotification() {}

  /// The app was hidden, or is shown again. Unless it declares background modes, a running stream has been
  /// stopped, or restarted, by then.
  virtual void didEnterBackgroundNotification() {}
  virtual void didEnterForegroundNotification() {}

  /// One raw frame as the camera sent it: normally 260 × 204 samples of 16 bits, row after row.
  virtual void didReceivedImageData(const Data& /*imageData*/) {}

  /// One processed frame, from the client on its ISP thread: the display image, the first 256 × 192 samples
  /// of the raw frame, the unrotated temperature map (1/16 K), and the image samples and the temperature
  /// map rotated and mirrored like the display image.
  virtual void didReceivedSolvedImage(const Image& /*image*/, const Data& /*originalIRData*/,
                                      const Data& /*originalTempData*/, const Data& /*solvedIRData*/,
                                      const Data& /*solvedTempData*/) {}

  /// Burn protection has closed the shutter. From the client, on its ISP thread.
  virtual void didFireProtectOpend() {}

  /// A stored calibration table failed its checks (unreadable, wrong size, digest or content): its file
  /// name ("nuc_t.bin"), where it lay, what was wrong and what the SDK did instead. Once for each time the
  /// client meets it, from the client on the thread that met it: the camera queue while a start or gain
  /// switch provides the camera's tables, the calibration queue while the ISP is set up (the user's own
  /// tables) and a calibration saves its table, and the caller's thread for `TQISPClient`'s
  /// `readDataFromCalibration` and `write_ooc_data`.
  virtual void didRejectCalibrationTable(const std::string& /*fileName*/, const Path& /*path*/,
                                         const std::string& /*problem*/, const std::string& /*remedy*/) {}
};

}  // namespace talov7
#pragma GCC visibility pop
