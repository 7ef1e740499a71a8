/*
 * Prints the temperature at the middle of the simulated camera's picture. The steps hang on each
 * other's completions: a started stream leads to the shutter cycle, and only a finished cycle adds
 * the observer, whose callback prints and stops the main loop.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <talov7/client/client.hpp>
#include <talov7/platform/console.hpp>
#include <talov7/platform/main_loop.hpp>
#include <talov7/sim/camera.hpp>

using namespace talov7;

struct Thermometer : TQISPImageHandleInterface {
  void didReceivedSolvedImage(const Image&, const Data&, const Data& map, const Data&, const Data&) override {
    // The map is 256 samples wide and 192 high, so its middle is at 256 / 2 = 128 and 192 / 2 =
    // 96.
    const auto centre = TQClient::client().getPointTempWithImagePoint({128, 96}, 256, 192, map.samples());
    std::printf("centre: %.1f °C\n", *centre->averageTemp);
    MainLoop::stop();
  }
};

int main() {
  console::silence();
  sim::Camera::make()->plugIn();
  TQClient::setConfiger(std::make_shared<TQClientConfiger>());

  TQClient& client = TQClient::client();
  // The client holds observers weakly, so this pointer has to live until the loop ends.
  const auto thermometer = std::make_shared<Thermometer>();
  client.startStream([&](bool started, const std::optional<Error>& error) {
    if (!started) {
      const std::string why = error ? error->localizedDescription() : "no reason given";
      std::fprintf(stderr, "the stream did not start: %s\n", why.c_str());
      std::exit(1);
    }
    client.openShutter([&](bool cycled) {
      if (!cycled) {
        std::fprintf(stderr, "the shutter cycle failed: temperatures are not valid\n");
        std::exit(1);
      }
      client.addParamObserver(thermometer);
    });
  });
  MainLoop::run();
}
