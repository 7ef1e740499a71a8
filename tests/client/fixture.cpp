/*
 * Connects the client under test to a simulated camera and turns its callbacks into calls that a
 * test can wait for. The observer stores what it hears behind a guard, and the fixture reads it
 * from there. Waiting runs the main loop in driven time up to a limit, so a callback that never
 * comes ends in a failure instead of a hang.
 */
#include "client/fixture.hpp"

namespace talov7::test {

void Host::note(const char* event) {
  heard.with([&](Heard& so) { so.events += event; });
}

void Host::didRejectCalibrationTable(const std::string& fileName, const Path& /*path*/,
                                     const std::string& /*problem*/, const std::string& remedy) {
  heard.with([&](Heard& so) { so.rejectedTables.push_back(fileName + ": " + remedy); });
}

void Host::didReceivedImageData(const Data& raw) {
  heard.with([&](Heard& so) {
    ++so.rawFrames;
    so.raw = raw;
  });
}

void Host::didReceivedSolvedImage(const Image& image, const Data& originalIR, const Data& originalTemp,
                                  const Data& solvedIR, const Data& solvedTemp) {
  // The count and the frame change under one lock, so whoever sees the higher count also finds a
  // frame at least that new.
  heard.with([&](Heard& so) {
    ++so.frames;
    so.frame = Frame{image, originalIR, originalTemp, solvedIR, solvedTemp};
  });
}

ClientTest::ClientTest() {
  // Comes before the camera is plugged in, so that everything it sets off already runs in driven
  // time.
  Clock::drive();
  camera->sensor().setScene(sim::room());
  camera->plugIn();
  TQClient::setConfiger(std::make_shared<TQClientConfiger>());
  client.addParamObserver(host);
}

Outcome ClientTest::outcomeOf(const std::function<void(TQClient::Completion)>& operation) {
  // Shared with the callback, because a completion that comes after the time limit would otherwise
  // write to a variable that is gone.
  const auto outcome = std::make_shared<Guarded<std::optional<Outcome>>>();
  operation([outcome](bool success, const std::optional<Error>& error) {
    EXPECT_FALSE(outcome->get()) << "completed twice";
    outcome->set(Outcome{success, error});
  });
  EXPECT_TRUE(runUntil([&] { return outcome->get().has_value(); }, 30s)) << "never completed";
  return outcome->get().value_or(Outcome());
}

Outcome ClientTest::start() {
  return outcomeOf([&](auto done) { client.startStream(done); });
}

Outcome ClientTest::stop() {
  return outcomeOf([&](auto done) { client.stopStream(done); });
}

bool ClientTest::shutterCycle() {
  return outcomeOf([&](auto done) { client.openShutter([done](bool ok) { done(ok, std::nullopt); }); })
      .success;
}

void ClientTest::show(const sim::Scene& scene) {
  camera->sensor().setScene(scene);
  MainLoop::runFor(300ms);
}

Frame ClientTest::nextFrame() {
  settle();
  // Counting from here rules out a frame that had already been delivered, which may show an
  // earlier scene or setting.
  const int before = host->heard.get().frames;
  if (!runUntil([&] { return host->heard.get().frames > before; }, 5s))
    throw std::runtime_error("no frame arrives");
  return *host->heard.get().frame;
}

float ClientTest::measure(sim::Area area) {
  // The area becomes two opposite corners: the default one runs from (118, 86) to (138, 106),
  // around the centre of the picture.
  const Point corner = {double(area.x), double(area.y)};
  return *client
              .getRectTempWithImageStartPoint(corner, {corner.x + area.width, corner.y + area.height},
                                              sim::kImageWidth, sim::kImageHeight,
                                              nextFrame().originalTemp.samples())
              .value()
              .averageTemp;
}

}  // namespace talov7::test
