// Finding the offset codes, and writing them to the sensor. `Ooc_cfg` is guarded by the `StateLock`, which is
// never held across an access to the camera.

#include <cstdlib>

#include "isp/core/memory.hpp"
#include "isp/core/state_lock.hpp"
#include "isp/sensor/registers.hpp"
#include "talov7/platform/console.hpp"

namespace talov7::isp {

constinit ooc_cfg_t Ooc_cfg;
// A request to stop that is used up when seen: `ooc_data_write` swaps it for 0 before each chunk
// and ends if it was set.
constinit std::atomic<std::uint32_t> stop_write_ooc_data = 0;

namespace {

constexpr int kCodeBits = 4;
constexpr int kCodeCount = kHighestOocCode + 1;
constexpr std::uint32_t kChunkBytes = 32;

/// How far from the mean a code may lie before the quick write sends it.
constexpr int kTolerance = 8;

/// The samples of each frame in `Ooc_cfg.frame_store`.
std::size_t storedSamples = 0;

constexpr int evenCode(std::uint8_t pair) {
  return pair & kHighestOocCode;
}

constexpr int oddCode(std::uint8_t pair) {
  return pair >> kCodeBits;
}

// Two codes share a byte, the even pixel's in the low half: 5 and 10 pack to 0xA5, from which
// `evenCode` gives 5 and `oddCode` gives 10.
constexpr std::uint8_t packCodes(int even, int odd) {
  return static_cast<std::uint8_t>((even & kHighestOocCode) | odd << kCodeBits);
}

/// Of two codes that come equally near, the lower.
int nearestCode(const ooc_cfg_t& cfg, std::size_t pixel) {
  const auto distance = [&](int code) {
    // The store holds one whole frame per code, so a pixel's samples lie `storedSamples` apart.
    // Samples and target are compared as signed 16-bit numbers.
    const auto sample = static_cast<std::int16_t>(cfg.frame_store[code * storedSamples + pixel]);
    return std::abs(sample - static_cast<std::int16_t>(cfg.target_level));
  };
  int best = cfg.first_code;
  for (int code = best + 1; code <= cfg.current_code; ++code) {
    // The strict comparison keeps the earlier code: for a target of 8000 and samples of 7900 at
    // code 4 and 8100 at code 5, code 4 stays.
    if (distance(code) < distance(best)) best = code;
  }
  return best;
}

/// What a frame has brought: a result, or the next code to try.
struct Step {
  int result = kOocNotFinished;
  int nextCode = -1;
};

// Each call that acts stores the frame under the code requested before it and asks for the next.
// With codes 3 to 5, the first such frame only allocates and asks for 3, the next three are stored
// as 3, 4 and 5, and the last of them yields the result.
Step takeFrame(std::span<const std::uint16_t> frame, std::uint8_t* ooc_array) {
  const StateLock lock;
  ooc_cfg_t& cfg = Ooc_cfg;
  const bool acts = cfg.frame_counter == 0;
  // With an interval of 3 the counter runs 0, 1, 2, 0, so every third frame acts and those between
  // are passed over.
  cfg.frame_counter = cfg.frame_counter + 1 < cfg.frame_interval ? cfg.frame_counter + 1 : 0;
  if (!acts) return {};
  console::log("ooc calc %d !!!", cfg.current_code);

  // A released store, a frame of another size or a code below `first_code` means that no search is
  // under way, and it starts from the beginning.
  const bool running = cfg.frame_store != nullptr && storedSamples == frame.size() &&
                       cfg.current_code >= cfg.first_code && cfg.current_code < kCodeCount;
  if (!running) {
    // Room for every possible code, even if fewer are tried, because frames are placed by code and
    // not by order of arrival.
    if (!allocate(cfg.frame_store, kCodeCount * frame.size())) {
      ooc_info_release();
      console::log("ooc calc finish !!!");
      return {kOocNoMemory};
    }
    storedSamples = frame.size();
    cfg.current_code = cfg.first_code;
    return {.nextCode = cfg.current_code};
  }

  std::copy(frame.begin(), frame.end(), cfg.frame_store + cfg.current_code * storedSamples);
  // Capped at the highest code, since a frame for a higher one would lie past the end of the
  // store.
  if (cfg.current_code < std::min(cfg.last_code, kHighestOocCode)) return {.nextCode = ++cfg.current_code};

  // Writes half as many bytes as the frame has samples, so `ooc_array` must hold that many.
  for (std::size_t pair = 0; pair < frame.size() / 2; ++pair) {
    ooc_array[pair] = packCodes(nearestCode(cfg, 2 * pair), nearestCode(cfg, 2 * pair + 1));
  }
  console::log("ooc calc finish !!!");
  // Must follow the loop, which still reads the stored frames. It takes the `StateLock` that this
  // function already holds, so the lock has to allow that on one thread.
  ooc_info_release();
  console::log("ooc calibration  success");
  return {kOk};
}

/// The sensor's memory starts with row 2 and ends with rows 0 and 1.
std::uint16_t addressOfByte(std::size_t index) {
  const StateLock lock;
  const ooc_cfg_t& cfg = Ooc_cfg;
  // With `ooc_len_a` at 100, byte 99 goes to `ooc_addr_a` + 99 and byte 100 to `ooc_addr_b`.
  return static_cast<std::uint16_t>(index < cfg.ooc_len_a ? cfg.ooc_addr_a + index
                                                          : cfg.ooc_addr_b + index - cfg.ooc_len_a);
}

/// Opens the memory, writes those runs of `length` bytes that are `wanted`, and closes it again in any case.
template <typename Wanted>
int writeMemory(const dev_handle_t* device, const std::uint8_t* ooc_array, std::uint32_t length,
                Wanted wanted) {
  constexpr register_setting_t kOpen[] = {{reg::kCodeMemoryClosed, Ooc_write_0},
                                          {reg::kUseConstantCode, Ooc_write_0}};
  int result = writeRegisters(device, kOpen);
  for (std::size_t i = 0; i < kOocArrayBytes && result == kOk; i += length) {
    // Only the first byte of a run is tested and only its address is looked up. A selective
    // `wanted` therefore needs a `length` of 1, and a longer run must not cross the border at
    // `ooc_len_a`. The lock is released again before the write starts.
    if (wanted(ooc_array[i])) result = ooc_data_write(device, addressOfByte(i), ooc_array + i, length);
  }
  return writeRegister(device, reg::kCodeMemoryClosed, Ooc_write_1) == kOk ? result : kFailed;
}

}  // namespace

int ir_ooc_set_const_value(const dev_handle_t* device, std::uint32_t code) {
  // Checked before the cast below, which would turn 256 into 0.
  if (code > kHighestOocCode) return kFailed;
  const register_setting_t settings[] = {{reg::kUseConstantCode, Ooc_write_1},
                                         {reg::kCodeMemoryClosed, Ooc_write_0},
                                         {reg::kConstantCode, static_cast<std::uint8_t>(code)}};
  return writeRegisters(device, settings);
}

int ir_sensor_ooc_info_init(std::uint16_t target_level) {
  const StateLock lock;
  // The store has to be released before the assignment, which overwrites the pointer to it.
  // Everything but the target goes back to its default.
  release(Ooc_cfg.frame_store);
  Ooc_cfg = {.target_level = target_level};
  return kOk;
}

int ooc_info_release() {
  const StateLock lock;
  release(Ooc_cfg.frame_store);
  Ooc_cfg.frame_counter = 0;
  // One below the first code marks the search as not running, so the next frame taken starts a new
  // one.
  Ooc_cfg.current_code = Ooc_cfg.first_code - 1;
  return kOk;
}

int ir_sensor_ooc_calibration(const dev_handle_t* device, const std::uint16_t* frame, std::uint32_t size,
                              std::uint8_t* ooc_array) {
  if (!canWrite(device) || frame == nullptr || ooc_array == nullptr) return kFailed;
  // `size` packs both sides of the frame, 16 bits each: 0x02000280 stands for 640 in the low half
  // and 512 in the high half, 327680 samples in all.
  const ImageSize frameSize = {static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(size >> 16)};
  const Step step = takeFrame({frame, frameSize.count()}, ooc_array);
  if (step.nextCode >= 0 && ir_ooc_set_const_value(device, step.nextCode) != kOk) {
    // The next frame would be stored under a code that it was not taken with.
    ooc_info_release();
    return kFailed;
  }
  return step.result;
}

int ooc_data_write(const dev_handle_t* device, std::uint16_t address, const std::uint8_t* data,
                   std::uint32_t length) {
  if (!canWrite(device) || data == nullptr) return kFailed;
  while (length > 0 && stop_write_ooc_data.exchange(0) == 0) {
    // 70 bytes go out as 32, 32 and 6.
    const std::uint32_t chunk = std::min(length, kChunkBytes);
    if (device->i2c_write(address, data, chunk) != kOk) return kFailed;
    address = static_cast<std::uint16_t>(address + chunk);
    data += chunk;
    length -= chunk;
  }
  return kOk;
}

int ir_sensor_ooc_write(const dev_handle_t* device, const std::uint8_t* ooc_array) {
  if (ooc_array == nullptr) return kFailed;
  return writeMemory(device, ooc_array, kOocRowBytes, [](std::uint8_t /*pair*/) { return true; });
}

int ir_sensor_medium_ooc_write(const dev_handle_t* device, const std::uint8_t* ooc_array) {
  if (!canWrite(device) || ooc_array == nullptr) return kFailed;
  int sum = 0;
  for (const std::uint8_t pair : std::span(ooc_array, kOocArrayBytes)) sum += evenCode(pair) + oddCode(pair);
  // Each byte holds two codes, hence the factor 2, and the division drops the fraction: the bytes
  // 0x21 and 0x43 sum to 10 over 4 codes, which gives 2.
  const int mean = sum / static_cast<int>(2 * kOocArrayBytes);
  console::log("%d", mean);
  if (ir_ooc_set_const_value(device, mean) != kOk) return kFailed;
  // Sends a byte if either of its codes is more than 8 away from the mean. For a mean of 6, code
  // 15 is sent, but 14 is not unless its neighbour in the byte is.
  return writeMemory(device, ooc_array, 1, [mean](std::uint8_t pair) {
    return std::abs(evenCode(pair) - mean) > kTolerance || std::abs(oddCode(pair) - mean) > kTolerance;
  });
}

// The flash form has one code per byte, and its rows start `kOocFlashRowBytes` apart. Only the
// first `kOocColumns` bytes of a row are used, and the packed pairs follow each other without
// gaps.
int ir_sensor_ooc_format_convert(const std::uint8_t* flash_form, std::uint8_t* ooc_array) {
  if (flash_form == nullptr || ooc_array == nullptr) return kFailed;
  for (std::size_t row = 0; row < kOocRows; ++row) {
    const std::uint8_t* codes = flash_form + row * kOocFlashRowBytes;
    for (std::size_t column = 0; column < kOocColumns; column += 2) {
      *ooc_array++ = packCodes(codes[column], codes[column + 1]);
    }
  }
  return kOk;
}

}  // namespace talov7::isp
