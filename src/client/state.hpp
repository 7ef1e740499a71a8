#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/flash_layout.hpp"
#include "platform/guarded.hpp"
#include "platform/memory_file.hpp"
#include "talov7/client/client.hpp"

namespace talov7 {

/// Where the ISP finds the image window in the sensor frame.
struct SensorGeometry {
  static constexpr int kFrameWidth = 260;
  static constexpr int kFrameHeight = 204;
  static constexpr int kFirstRow = 8;
  static constexpr int kFirstColumn = 2;
  static constexpr int kImageWidth = 256;
  static constexpr int kImageHeight = 192;
};

/// What the client gives the ISP after every set-up.
struct IspParameters {
  std::int32_t brightness = 128;
  std::int32_t contrast = 128;
  float targetDistance = 0.25F;
  float environmentalTemperature = 25;
  float emissivity = 1;

  /// From the release of the ISP until the new one has all of the above.
  bool rebuilding = false;
};

struct Shot {
  Data image;
  Data temperatures;
};

struct CameraIdentity {
  std::optional<std::string> sn;
  std::optional<std::string> pn;
  std::string folderName = "General";
};

/// The calibration files of one gain.
struct CalibrationFiles {
  bool gainHigh = true;
  std::array<Path, flash::kItemCount> paths;
  /// The camera's tables that could not be cached, to which some paths lead while they are here.
  std::vector<std::shared_ptr<const MemoryFile>> inMemory = {};

  Path& operator[](flash::Item item) { return paths[static_cast<std::size_t>(item)]; }

  /// Lets go of the tables in memory; their paths lead nowhere from then on.
  void forgetInMemory() {
    for (const std::shared_ptr<const MemoryFile>& file : inMemory)
      std::replace(paths.begin(), paths.end(), file->path(), Path());
    inMemory.clear();
  }
};

/// The client's fields, which its source files share.
struct TQClient::State {
  const Queue cameraQueue = Queue::serial("com.kw.cameraQueue");
  OperationQueue ispOperationQueue{"kw.kwispQueue.1"};

  Guarded<std::shared_ptr<const TQClientConfigerParam>> configer;
  Guarded<Shot> shot;
  Guarded<CameraIdentity> identity;
  Guarded<CalibrationFiles> files;

  /// Passed on to the ISP under this lock, so that it ends up with the value that is stored here.
  Guarded<IspParameters> ispParameters;

  std::atomic<TQPseudoMode> currentPseudoMode = TQPseudoMode::whiteHot;
  std::atomic<float> minTemp = -std::numeric_limits<float>::infinity();
  std::atomic<float> maxTemp = std::numeric_limits<float>::infinity();
  std::atomic<bool> agc3Disable = true;
  std::atomic<bool> enableLogcat = false;
  std::atomic<bool> enableAutoGain = false;
  std::atomic<bool> enableFireProtect = false;
  std::atomic<bool> frozenImage = false;
  std::atomic<bool> isEnterBackground = false;

  /// Installs the configuration with empty shot buffers of its size.
  void configure(std::shared_ptr<const TQClientConfigerParam> newConfiger);
};

}  // namespace talov7
