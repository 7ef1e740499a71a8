#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/harness.hpp"
#include "platform/guarded.hpp"
#include "talov7/client/camera_service.hpp"
#include "talov7/client/client.hpp"
#include "talov7/client/service_manager.hpp"
#include "talov7/client/temp_resolve_service.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/sim/camera.hpp"

namespace talov7::test {

struct Frame {
  Image image;
  Data originalIR;
  Data originalTemp;
  Data solvedIR;
  Data solvedTemp;
};

/// A host's observer that remembers what it heard.
struct Host : TQISPImageHandleInterface {
  struct Heard {
    std::string events;
    int rawFrames = 0;
    int frames = 0;
    Data raw;
    std::optional<Frame> frame;
    std::vector<std::string> rejectedTables;  ///< "file name: remedy".
  };

  Guarded<Heard> heard;

  void didReceiveConnectNotification() override { note("connect "); }
  void didReceiveDisconnectNotification() override { note("disconnect "); }
  void didEnterBackgroundNotification() override { note("background "); }
  void didEnterForegroundNotification() override { note("foreground "); }
  void didFireProtectOpend() override { note("burn "); }
  void didRejectCalibrationTable(const std::string& fileName, const Path& path, const std::string& problem,
                                 const std::string& remedy) override;
  void didReceivedImageData(const Data& raw) override;
  void didReceivedSolvedImage(const Image& image, const Data& originalIR, const Data& originalTemp,
                              const Data& solvedIR, const Data& solvedTemp) override;
  void note(const char* event);
};

/// What a `TQClient::Completion` was given.
struct Outcome {
  bool success = false;
  std::optional<Error> error;

  explicit operator bool() const { return success; }
  std::int64_t code() const { return error ? error->code : 0; }
};

/// The configured client with a simulated camera plugged in, in driven time.
class ClientTest : public testing::Test {
 protected:
  ClientTest();

  /// Runs an operation to its completion; one that never comes fails the test.
  static Outcome outcomeOf(const std::function<void(TQClient::Completion)>& operation);

  Outcome start();
  Outcome stop();
  bool shutterCycle();
  bool startAndCycle() { return start() && shutterCycle(); }

  /// Shows the camera a still scene and lets the picture settle.
  void show(const sim::Scene& scene);

  /// The next processed frame.
  Frame nextFrame();

  /// The corrected mean temperature of an area in the next frame.
  float measure(sim::Area area = kMiddle);

  static constexpr sim::Area kMiddle = {118, 86, 20, 20};

  TQClient& client = TQClient::client();
  const std::shared_ptr<KWCameraService> cameraService = KWServiceManager::service<KWCameraService>();
  const std::shared_ptr<KWTempResolveService> automation = KWServiceManager::service<KWTempResolveService>();
  std::shared_ptr<sim::Camera> camera = sim::Camera::make();
  const std::shared_ptr<Host> host = std::make_shared<Host>();
};

}  // namespace talov7::test
