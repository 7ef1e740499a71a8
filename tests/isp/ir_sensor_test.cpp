/*
 * Runs the sensor driver against a simulated sensor and compares the register writes, the driver's
 * results and the simulator's state. The driver reaches the simulator through a pair of plain
 * functions installed in a device handle; each write is noted on the way, and one address can be
 * made to fail. The tests go from start-up and single registers to the bulk transfer of the
 * per-pixel codes, their calibration over many frames and their conversion from flash form. The
 * last one covers the stage that holds frames back during calibration.
 */
#include "talov7/isp/sensor/ir_sensor.hpp"

#include "isp/fixture.hpp"
#include "isp/stages/ooc_stage.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using namespace std::chrono_literals;
using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

/// An address and the bytes written to it.
using Write = std::pair<int, Bytes>;

/// The access pair leads to a simulated sensor, and notes each write.
class IrSensor : public IspTest {
 protected:
  IrSensor() {
    // The callbacks are plain functions without a context argument, so they find the running
    // fixture through this static pointer. It must be set before the driver makes its first
    // access.
    current = this;
    Clock::drive();
    sensor.setPowered(true);
    ir_sensor_i2c_access_init(&device, write, read);
  }

  static int write(std::uint16_t address, const std::uint8_t* data, std::uint32_t length) {
    // The write is noted before the failure check, so the list also holds the attempt that failed.
    current->writes.emplace_back(address, Bytes(data, data + length));
    if (address == current->failingAddress) return -1;
    current->sensor.writeRegisters(address, {data, length});
    return 0;
  }

  static int read(std::uint16_t address, std::uint8_t* data, std::uint32_t length) {
    if (address == current->failingAddress) return -1;
    const Bytes values = current->sensor.readRegisters(address, length);
    std::copy(values.begin(), values.end(), data);
    return 0;
  }

  static inline IrSensor* current = nullptr;
  sim::Sensor sensor{0x01020304};
  dev_handle_t device;
  std::vector<Write> writes;
  // No 16-bit address equals -1, so nothing fails until a test chooses an address.
  int failingAddress = -1;
};

TEST_F(IrSensor, StartUpBringsTheSensorUpInEitherGain) {
  const Clock::TimePoint start = Clock::now();
  EXPECT_EQ(ir_sensor_set_all_configuration(&device, nullptr, 0), 0);
  EXPECT_EQ(Clock::now() - start, 42ms);
  // Four fixed writes come first, then the 121 entries of the built-in table that stands in for a
  // null one, then a closing write.
  EXPECT_EQ(writes.size(), 4U + 121 + 1);
  EXPECT_EQ(sensor.gain(), sim::Gain::high);
  EXPECT_EQ(ir_sensor_set_sensor_gain(&device, 0), 0);
  EXPECT_EQ(sensor.gain(), sim::Gain::low);
  EXPECT_EQ(ir_sensor_set_sensor_gain(&device, 1), 0);
  EXPECT_EQ(sensor.gain(), sim::Gain::high);

  writes.clear();
  // Both refusals must leave the list empty: there are only the gains 0 and 1, and a code has four
  // bits, so 15 is the highest.
  EXPECT_EQ(ir_sensor_set_sensor_gain(&device, 2), -1);
  EXPECT_EQ(ir_ooc_set_const_value(&device, 16), -1);
  const register_setting_t table[] = {{300, 7}};
  ir_sensor_set_all_configuration(&device, table, 1);
  // A caller's own table takes the place of the built-in one, between the same opening and closing
  // writes.
  EXPECT_THAT(writes, ElementsAre(Write{36, {24}}, Write{35, {175}}, Write{34, {0}}, Write{34, {1}},
                                  Write{300, {7}}, Write{272, {128}}));
}

TEST_F(IrSensor, ReadsAndWritesSingleRegisters) {
  ir_sensor_set_adc_gain(&device, 40);
  ir_sensor_set_ldo_trim(&device, 70);
  EXPECT_THAT(writes, ElementsAre(Write{27, {40}}, Write{33, {70}}));
  std::uint8_t adc = 0;
  std::uint8_t ldo = 0;
  std::uint32_t id = 0;
  std::uint16_t reading = 0;
  ir_sensor_get_adc_gain(&device, &adc);
  ir_sensor_get_ldo_trim(&device, &ldo);
  ir_sensor_get_sensor_id(&device, &id);
  ir_sensor_get_sensor_vtemp(&device, &reading);
  EXPECT_EQ(adc, 40);
  EXPECT_EQ(ldo, 70);
  EXPECT_EQ(id, 0x01020304U);
  sensor.bringUp(sim::Gain::high);
  // The temperature reading is a sample of the frame itself, from column 4 of the row that follows
  // the 202 image rows.
  EXPECT_EQ(reading, sensor.capture().samples()[202 * 260 + 4]);
}

TEST_F(IrSensor, AFailedAccessEndsItsSequenceAndIsReported) {
  failingAddress = 512;
  std::uint16_t reading = 7;
  EXPECT_EQ(ir_sensor_get_sensor_vtemp(&device, &reading), -1);
  // A failed read leaves the caller's variable untouched.
  EXPECT_EQ(reading, 7);

  failingAddress = 2;
  EXPECT_EQ(ir_sensor_set_all_configuration(&device, nullptr, 0), -1);
  EXPECT_EQ(writes.back().first, 2);

  failingAddress = 0xE590;
  writes.clear();
  Bytes codes(kOocArrayBytes);
  EXPECT_EQ(ir_sensor_ooc_write(&device, codes.data()), -1);
  // A complete write takes 3 + 202 × 5 = 1013 accesses; this one breaks off early, yet still ends
  // with the closing write.
  EXPECT_EQ(writes.size(), 4U);
  EXPECT_EQ(writes.back(), (Write{257, {1}})) << "the memory is closed all the same";

  failingAddress = 285;
  const Samples frame(2);
  EXPECT_EQ(ir_sensor_ooc_calibration(&device, frame.data(), oocFrameSize(2, 1), codes.data()), -1);
  // The failed access also resets the calibration, so a later call does not go on from a
  // half-finished code.
  EXPECT_EQ(Ooc_cfg.current_code, -1);

  EXPECT_EQ(ir_sensor_ooc_write(&dev_handle, codes.data()), -1) << "no pair is installed";
}

TEST_F(IrSensor, BulkWritesGoInChunksAndAStopEndsOneCall) {
  const Bytes data(66, 5);
  // The stop request makes the first call write nothing and still return 0. That call uses the
  // request up, so the second one runs in full.
  stop_write_ooc_data = 1;
  EXPECT_EQ(ooc_data_write(&device, 0xFFE0, data.data(), 66), 0);
  EXPECT_EQ(ooc_data_write(&device, 0xFFE0, data.data(), 66), 0);
  // The 66 bytes go out as 32, 32 and 2, and the 16-bit address wraps: 0xFFE0 + 32 is 0.
  EXPECT_THAT(writes,
              ElementsAre(Write{0xFFE0, Bytes(32, 5)}, Write{0, Bytes(32, 5)}, Write{32, Bytes(2, 5)}));
}

TEST_F(IrSensor, BothWritersPutEachCodeOnItsOwnPixel) {
  // Codes 6 and 15 lie 9 × 600 counts apart, far more than the pixels scatter.
  const std::vector<int> marked = {1, 260 + 2, 2 * 260, 100 * 260 + 7, 202 * 260 - 1};
  Bytes codes(kOocArrayBytes, 0x66);
  // Two pixels share a byte, the even one in the low half. For pixel 1 this is 15 << 4, which
  // turns 0x66 into 0xF6.
  for (const int pixel : marked) codes[pixel / 2] |= 15 << pixel % 2 * 4;
  sensor.setScene(sim::Scene({30}));
  for (const auto writer : {ir_sensor_ooc_write, ir_sensor_medium_ooc_write}) {
    // The power cycle removes the codes that the previous writer left, so each writer starts from
    // the same state.
    sensor.setPowered(false);
    sensor.bringUp(sim::Gain::high);
    const Data before = sensor.capture();
    writes.clear();
    EXPECT_EQ(writer(&device, codes.data()), 0);
    // A row's 130 bytes take five chunks (4 × 32 + 2), so the first writer needs 1013 writes and
    // the medium one only 11.
    EXPECT_EQ(writes.size(), writer == ir_sensor_ooc_write ? 3U + 202 * 5 : 6U + 5);

    const Data after = sensor.capture();
    std::vector<int> moved;
    for (int i = 0; i < 202 * 260; ++i) {
      // The limit of 300 is half the 600 counts of a single code step, so even a pixel that is off
      // by one code would show up.
      if (std::abs(after.samples()[i] - before.samples()[i]) > 300) moved.push_back(i);
    }
    EXPECT_EQ(moved, marked);
  }
}

TEST_F(IrSensor, CalibrationKeepsTheCodeThatComesNearest) {
  ir_sensor_ooc_info_init(8000);
  Bytes codes(2, 0xEE);
  const auto step = [&] {
    // The frame answers to the code that the driver has just set, which closes the loop between
    // calibration and sensor.
    const int code = sensor.readRegisters(285, 1)[0];
    const auto level = [code](int start, int slope) {
      return static_cast<std::uint16_t>(start + slope * code);
    };
    // At the target with code 3, halfway between 4 and 5, always at it, and never.
    const Samples frame = {level(7700, 100), level(8450, -100), level(8000, 0), level(0, 100)};
    return ir_sensor_ooc_calibration(&device, frame.data(), oocFrameSize(2, 2), codes.data());
  };
  // These steps stop midway through a code. After the release nothing of them may count, or the
  // first round below would end early.
  for (int i = 0; i < 35; ++i) step();
  ooc_info_release();

  for (int round = 0; round < 2; ++round) {
    writes.clear();
    // A result of -2 asks for another frame. The 16 codes take ten frames each, and the call after
    // those 160 finishes.
    for (int i = 0; i < 160; ++i) ASSERT_EQ(step(), -2);
    EXPECT_EQ(step(), 0);
    // The first pixel is in the low half of each byte, so the codes are 3, 4, 0 and 15. On a tie
    // the earlier code stays: 4 gives 8050 and 5 gives 7950, both 50 from the target. The last
    // pixel peaks at 1500 with code 15.
    EXPECT_THAT(codes, ElementsAre(0x43, 0xF0));
    EXPECT_EQ(writes.size(), 16U * 3);
    EXPECT_EQ(Ooc_cfg.frame_store, nullptr);
  }
}

TEST_F(IrSensor, FlashFormLosesItsPaddingAndHighBits) {
  // Each flash row has 276 bytes: one per pixel for 260 pixels, then 16 of padding. Only the low
  // four bits are a code, so 0xF0 reads as 0.
  Bytes flash(kOocFlashBytes, 0xF0);
  flash[0] = 0xA1;
  flash[1] = 0xB2;
  // This byte is the first of the padding and must not reach the result; the next row starts at
  // 276 and lands in byte 260 / 2 = 130.
  flash[260] = 0x0F;
  flash[276] = 3;
  flash[201 * 276 + 259] = 4;
  Bytes expected(kOocArrayBytes);
  expected[0] = 0x21;
  expected[130] = 0x03;
  expected.back() = 0x40;
  Bytes codes(kOocArrayBytes);
  EXPECT_EQ(ir_sensor_ooc_format_convert(flash.data(), codes.data()), 0);
  EXPECT_EQ(codes, expected);
}

TEST_F(IrSensor, StageOffersTheFrameOnlyToItsCalibration) {
  TQISPOOCPipline stage(context);
  EXPECT_EQ(run(stage), 1);
  // While calibration runs, the count stays at the one frame from before; the held frame goes on
  // only afterwards.
  runWithCalibration(stage, context.ooc_calibrating, [&] { EXPECT_EQ(end.frames, 1); });
  EXPECT_EQ(end.frames, 2);
}

}  // namespace
}  // namespace talov7::test
