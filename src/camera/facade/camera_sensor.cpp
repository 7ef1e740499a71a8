// The facade's sensor: bring-up, gain, registers and shutter.

#include "camera/facade/camera_state.hpp"
#include "camera/kit/error_table.hpp"
#include "talov7/camera/gain_tables.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using Code = QVCameraErrorCode;

constexpr Duration kLineSettlingTime = 2ms;
constexpr Duration kShutterPulse = 40ms;

// One register write and the wait after it; most steps leave the pause at zero and go straight on.
struct StartUpStep {
  std::uint16_t address;
  std::uint8_t value;
  Duration pause{};
};

// The order counts: register 0x22 is set to 0, rests for 2 ms and is then set to 1.
constexpr StartUpStep kBeforeGainTable[] = {{0x24, 0x18}, {0x23, 0xAF}, {0x22, 0, 2ms}, {0x22, 1}};
constexpr StartUpStep kAfterGainTable[] = {{0x11C, 1}, {0x11D, 6, 40ms}, {0x110, 0x80}};

constexpr std::uint16_t kAdcGainRegister = 0x1B;
constexpr std::uint16_t kLdoTrimRegister = 0x21;

struct FactoryTrims {
  std::uint8_t adcGain;
  std::uint8_t ldo;
};

/// Nothing when there is no file, or one too short to hold them.
std::optional<FactoryTrims> readFactoryTrims(const std::optional<Path>& path) {
  constexpr std::size_t kFileLength = 256;
  // The ADC gain has six bits: the top bit of one byte and, above it, the low five of the next.
  constexpr std::size_t kAdcGainOffset = 28;
  constexpr std::uint8_t kAdcGainHighBits = 0x1F;
  constexpr std::size_t kLdoOffset = 31;

  const std::optional<Data> file = path ? files::read(*path, kFileLength) : std::nullopt;
  // The LDO byte has the highest index used, 31, so 32 bytes are enough for all the reads below.
  if (!file || file->size() <= kLdoOffset) return std::nullopt;
  const auto bytes = file->bytes();
  // Bytes 0x80 and 0x10 give 1 | 16 << 1 = 33. The mask drops the second byte's top three bits,
  // which keeps the result within 63.
  const int adcGain = bytes[kAdcGainOffset] >> 7 | (bytes[kAdcGainOffset + 1] & kAdcGainHighBits) << 1;
  return FactoryTrims{static_cast<std::uint8_t>(adcGain), bytes[kLdoOffset]};
}

std::int64_t writeSteps(TQISPCamera& camera, std::span<const StartUpStep> steps, ErrorOut error) {
  for (const StartUpStep& step : steps) {
    // Any code but zero ends the sequence, so the remaining registers keep their values and the
    // caller gets the code of the failed step.
    if (const auto code = camera.setVendorRegisterByByte(step.address, step.value, error)) return code;
    if (step.pause > Duration::zero()) Clock::sleep(step.pause);
  }
  return Code::success;
}

// Mirrors the bring-up in setCameraFWConfiger(): there power comes before the release of reset,
// here reset is held before power goes. Each line gets its time to settle.
void powerDown(TQISPCamera& camera, ErrorOut error) {
  camera.controlSensorReset(true, error);
  Clock::sleep(kLineSettlingTime);
  camera.controlSensorPowerOn(false, error);
  Clock::sleep(kLineSettlingTime);
}

}  // namespace

// Bring-up and gain

std::int64_t TQISPCamera::setCameraFWConfiger(ErrorOut error) {
  TQISPCamera& facade = camera();
  facade.controlSensorPowerOn(true, error);
  Clock::sleep(kLineSettlingTime);
  facade.controlSensorReset(false, error);
  Clock::sleep(kLineSettlingTime);
  // The code returned is that of the register writes; the two line changes report through error
  // alone.
  return facade.p_setAllConfigation(error);
}

std::int64_t TQISPCamera::p_setAllConfigation(ErrorOut error) {
  if (const auto code = writeSteps(*this, kBeforeGainTable, error)) return code;
  // The gain comes from the stored status, so setGainStatus() must be called before a bring-up
  // that is to use another gain.
  if (const auto code = p_switchGain(gainStatus(), error)) return code;
  return writeSteps(*this, kAfterGainTable, error);
}

std::int64_t TQISPCamera::p_switchGain(bool high, ErrorOut error) {
  for (const SensorRegisterSetting& setting : high ? kw_high_gc_v7_Setting : kw_low_gc_v7_Setting) {
    if (const auto code = setVendorRegisterByByte(setting.address, setting.value, error)) return code;
  }
  // Runs after the table, so that this sensor's own trims replace any the table has set. Without a
  // usable file the table's values stand, and that counts as success.
  const auto trims = readFactoryTrims(high ? h_smartDataPath() : l_smartDataPath());
  if (!trims) return Code::success;

  const auto adcCode = setVendorRegisterByByte(kAdcGainRegister, trims->adcGain, error);
  const auto ldoCode = setVendorRegisterByByte(kLdoTrimRegister, trims->ldo, error);
  console::log("adg_gain = %d", trims->adcGain);
  console::log("ldo_trim = %d", trims->ldo);
  // Both trims are written even if the first fails, and the first failure is the one returned.
  return adcCode != Code::success ? adcCode : ldoCode;
}

std::int64_t TQISPCamera::switchGainMode(bool high, const Task& writeOOC, ErrorOut error) {
  // Must precede the bring-up, which picks its gain table by this status.
  setGainStatus(high);
  stopStream(error);
  powerDown(*this, error);
  const auto broughtUp = setCameraFWConfiger(error);
  // Placed after the register writes, which would otherwise overwrite the app's own, and before
  // the first frame of the new stream.
  if (writeOOC) writeOOC();
  const auto started = startStream(error);
  setGainStatus(high);
  // Once the registers are written, the stream's result decides. Otherwise the bring-up's code is
  // returned even if the stream started, and it is reported into error again because startStream()
  // was given the same one.
  if (broughtUp == Code::success) return started;

  // A stream that runs on half-written registers is no success.
  reportCameraResult(static_cast<int>(broughtUp), error);
  convertQVErrorToTQError(error);
  return broughtUp;
}

bool TQISPCamera::gainStatus() {
  // Goes through the single facade, so the gain is shared by all callers.
  return camera().state_->gainStatus;
}

void TQISPCamera::setGainStatus(bool high) {
  camera().state_->gainStatus = high;
}

std::optional<Path> TQISPCamera::h_smartDataPath() const {
  return state_->h_smartDataPath.get();
}

std::optional<Path> TQISPCamera::l_smartDataPath() const {
  return state_->l_smartDataPath.get();
}

void TQISPCamera::setH_smartDataPath(std::optional<Path> path) {
  state_->h_smartDataPath.set(std::move(path));
}

void TQISPCamera::setL_smartDataPath(std::optional<Path> path) {
  state_->l_smartDataPath.set(std::move(path));
}

// Lines and registers

std::int64_t TQISPCamera::controlSensorPowerOn(bool on, ErrorOut error) {
  return qvCameraController().controlSensorPowerOn(on, error);
}

std::int64_t TQISPCamera::controlSensorReset(bool held, ErrorOut error) {
  return qvCameraController().controlSensorReset(held, error);
}

std::int64_t TQISPCamera::setVendorRegisterByByte(std::uint16_t address, std::uint8_t value, ErrorOut error) {
  console::log("register write address = %x , value = %x", address, value);
  return qvCameraController().setVendorRegisterByByte(address, value, error);
}

std::int64_t TQISPCamera::setVendorRegisters(std::uint64_t address, const Data& data, ErrorOut error) {
  return qvCameraController().setVendorRegisters(address, data, error);
}

std::optional<Data> TQISPCamera::getVendorRegisters(std::uint64_t address, std::uint64_t length,
                                                    ErrorOut error) {
  return qvCameraController().getVendorRegisters(address, length, error);
}

// Shutter

void TQISPCamera::takeShutterOpened(bool open, const ShutterCompletion& completion) {
  // The mask selects the line to drive, one for opening and another for closing.
  const std::uint16_t mask = open ? QVCameraGpio::shutterOpen : QVCameraGpio::shutterClose;
  const char* const action = open ? "打开" : "关闭";
  std::optional<Error> error;
  const auto drive = [&](std::uint16_t value) {
    console::log("==========>快门%s controlGpiobyMask set value %d start<=======", action, mask);
    const int code = qvCameraController().controlGpiobyMask(mask, value, &error);
    console::log("==========>快门%s controlGpiobyMask set value %d end<=======", action, mask);
    return code;
  };

  const auto start = Clock::now();
  // The shutter moves on a pulse: the line goes up, stays so for 40 ms and goes down again. The
  // caller is blocked meanwhile, and the completion runs before this method returns.
  const int raised = drive(mask);
  Clock::sleep(kShutterPulse);
  const int lowered = drive(0);
  console::log("==========>快门%s用时 %gs<=======", action, toSeconds(Clock::now() - start));

  // Keeps the direction last asked for; the codes of the two writes go to the completion.
  state_->shutterOpened = open;
  // Without the first write the shutter has not moved, and a calibration would take the scene for it.
  if (completion) completion(raised != Code::success ? raised : lowered, error);
}

bool TQISPCamera::shutterOpened() {
  return camera().state_->shutterOpened;
}

}  // namespace talov7
