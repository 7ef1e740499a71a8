/*
 * Gives the ISP tests a small set-up of plain tables and a crop window, and takes the shared
 * client back to its defaults after each test. Frames built by frameOf go through feed, which
 * returns the answer to the last one; feedCalibrations repeats that until the calibration queue
 * has worked off its requests. setUpOn replaces the plain tables with those of a simulated sensor.
 */
#include "isp/client_fixture.hpp"

#include <atomic>
#include <memory>

#include "talov7/platform/bundle.hpp"

namespace talov7::test {

IspClientTest::IspClientTest() {
  Clock::drive();
  configer.frameWidth = 260;
  configer.frameHeight = 204;
  configer.cropRowStartX = 8;
  configer.cropRowStartY = 2;
  configer.cropRowSize = kHeight;
  configer.cropColSize = kWidth;
  writeFile(configer.json_path, shippedJson());
  writeFile(configer.kt_path, Samples(1201, 16384));
  writeFile(configer.bt_path, neutralOffsets(0));
  writeFile(configer.nuc_t_path, ramp(8192, 4000));
  writeFile(configer.second_cor_version2_tau_path, Samples(3840, 16384));
}

IspClientTest::~IspClientTest() {
  client.abortCalibrations();
  // Waits until the aborted calibrations have left the queue, so that none still runs while the
  // settings change below.
  client.calQueue().sync([] {});
  // The client lives for the process: it goes back to the settings that it started with.
  client.setProductCalDocumentName("");
  client.setZoomRate(1);
  client.setCloseAfterSNRISP(false);
  client.setSnrOpened(false);
  client.setDdeLevel(0);
  client.setTableFaultHandler(nullptr);
  client.setIsWaitingForImageCalibration(false);
  TQISPClient::releaseISP();
}

Data IspClientTest::frameOf(const std::function<int(int row, int column)>& scene, std::uint16_t vTemp) {
  Samples frame(260 * 204);
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) frame[(row + 8) * 260 + column + 2] = scene(row, column);
  }
  // Byte 105048 is sample 52524, which is row 202, column 4: below the image, whose last row is 8
  // + 191 = 199.
  frame[105048 / 2] = vTemp;
  return Data::copyOf(frame);
}

Data IspClientTest::flatFrame(int level) {
  return frameOf([=](int, int) { return level; });
}

std::optional<Answer> IspClientTest::feed(const Data& frame, int count) {
  std::optional<Answer> answer;
  for (int i = 0; i < count; ++i) {
    answer.reset();
    TQISPClient::runISPWithRawData(frame, [&](const Data& image, const Data& map, const Data& corrected) {
      answer = {image, map, corrected};
    });
  }
  return answer;
}

int IspClientTest::feedCalibrations(const std::function<Data()>& nextFrame) {
  // Shared with the marker job because the loop can give up at kEndlessCalibration and return
  // while that job is still queued.
  const auto done = std::make_shared<std::atomic<bool>>(false);
  client.calQueue().async([done] { *done = true; });
  int frames = 0;
  for (settle(); !*done && frames < kEndlessCalibration; settle()) {
    feed(nextFrame());
    ++frames;
  }
  return frames;
}

void IspClientTest::setUpOn(sim::Sensor& sensor, sim::Gain gain) {
  const bool high = gain == sim::Gain::high;
  const Path tables = bundle::path().value() / "bin";
  ASSERT_TRUE(sensor.writeFactoryTables(gain, configer.kt_path.parent_path()));
  writeFile(configer.json_path, shippedJson(high));
  configer.gainHigh = high;
  configer.gamma_path = tables / "gamma.bin";
  configer.second_cor_version2_tau_path =
      tables / (high ? "high/V7-3.2mm-H-V16.bin" : "low/V7-3.2mm-L-V16.bin");
  sensor.bringUp(gain);
  setUpIsp();
}

}  // namespace talov7::test
