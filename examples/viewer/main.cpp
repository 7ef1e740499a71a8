// talov7-viewer: the SDK's views at work on the simulated camera. viewer.cpp is the place to start reading.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <talov7/platform/app.hpp>
#include <talov7/platform/console.hpp>
#include <talov7/platform/sandbox.hpp>
#include <talov7/sim/camera.hpp>

#include "hosts.hpp"

namespace {

using namespace talov7;

constexpr const char* kUsage =
    "usage: talov7-viewer [--screenshot FILE] [--verbose]\n"
    "  --screenshot FILE  draw one item of each kind, write a PNG and exit; needs no display\n"
    "  --verbose          show what the SDK prints";

/// A sandbox that starts empty and is deleted afterwards, so that the user's settings and photos neither
/// show in a screenshot nor change.
class ScratchSandbox {
 public:
  ScratchSandbox() {
    if (mkdtemp(root_.data()) == nullptr) throw std::runtime_error("cannot make " + root_);
    sandbox::setRoot(root_);
  }

  ~ScratchSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_ = std::filesystem::temp_directory_path() / "talov7-viewer-XXXXXX";
};

}  // namespace

int main(int argc, char** argv) try {
  std::optional<Path> screenshot;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--verbose") {
      verbose = true;
    } else if (option == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(option == "--help" ? stdout : stderr, "%s\n", kUsage);
      return option == "--help" ? EXIT_SUCCESS : EXIT_FAILURE;
    }
  }
  if (!verbose) console::silence();
  app::setInfo({.bundleIdentifier = "talov7-viewer", .version = VIEWER_VERSION});

  if (screenshot) {
    Clock::drive();  // Nobody watches, so the camera's start need not take its time.
    const ScratchSandbox sandbox;
    sim::Camera::make()->plugIn();
    viewer::takeScreenshot(*screenshot);
  } else {
    sim::Camera::make()->plugIn();
    viewer::runInWindow();
  }
  return EXIT_SUCCESS;
} catch (const std::exception& failure) {
  std::fprintf(stderr, "talov7-viewer: %s\n", failure.what());
  return EXIT_FAILURE;
}
