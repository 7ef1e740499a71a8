/*
 * Owns the process-wide frame buffers, the common handle's arrays and the file paths, and builds
 * them together from one configuration. `buildRecords` copies the paths, checks the geometry,
 * allocates the frames through `init_data` and the common handle's arrays through
 * `init_common_handle`, then puts the handle in its slot. `overruns` measures buffers against the
 * size stored in the common handle, so both allocations must come from the same camera. The init
 * and destroy pairs for those two groups take the nesting `StateLock` themselves; the path
 * functions and `overruns` leave it to their caller.
 */
#include "talov7/isp/core/records.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "isp/core/memory.hpp"
#include "isp/core/registry.hpp"
#include "isp/core/state_lock.hpp"
#include "platform/immortal.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit common_handle_t common_handle;
// Untyped, because the slots hold both the common handle and module handles.
void* isp_handle[kSlotCount];
const char* file_path[kFileCount];

std::uint16_t* raw_frame;
std::uint16_t* image_frame1;
std::uint16_t* image_frame2;
std::uint16_t* temp_frame1;
std::uint16_t* temp_frame2;

namespace {

// Holds the addresses of the globals, so that a loop sees their current pointers after each
// allocation. `raw_frame` is left out because it may be larger than the image.
constexpr std::uint16_t** kImageBuffers[] = {&image_frame1, &image_frame2, &temp_frame1, &temp_frame2};

/// Far above any thermal sensor, and low enough that the sizes of a zoomed frame fit in 16 bits.
constexpr std::int32_t kMaxSide = 2048;

/// In the order of `File`.
constexpr Path TQISPClientConfiger::*kPathFields[kFileCount] = {
    &TQISPClientConfiger::kt_path,      &TQISPClientConfiger::bt_path,
    &TQISPClientConfiger::nuc_t_path,   &TQISPClientConfiger::tau_path,
    &TQISPClientConfiger::json_path,    &TQISPClientConfiger::second_cor_version2_tau_path,
    &TQISPClientConfiger::cover_d_path, &TQISPClientConfiger::dp_table_path,
};

// Keeps the low 16 bits of each side, which loses nothing for the sides up to `kMaxSide` that
// `buildRecords` admits.
ImageSize imageSizeOf(CameraParam_t camera) {
  return {static_cast<std::uint16_t>(camera.width), static_cast<std::uint16_t>(camera.height)};
}

TALOV7_VECTORISED void invert(std::span<std::uint16_t> samples) {
  for (std::uint16_t& sample : samples) sample = static_cast<std::uint16_t>(kY14Max - sample);
}

}  // namespace

int init_common_handle(CameraParam_t camera) {
  const StateLock lock;
  // A repeated set-up starts from released arrays. The call takes the `StateLock` again, which
  // nests.
  destroy_common_handle();

  cali_status_t& status = common_handle.cali_status;
  for (CalibrationFlag* flag :
       {&status.k_cali_status, &status.b_cali_status, &status.dp_auto_cali_status,
        &status.dp_manual_cali_status, &status.rmvc_cali_status, &status.second_cali_status}) {
    *flag = 0;
  }
  const ImageSize size = imageSizeOf(camera);
  common_handle.width = size.width;
  common_handle.height = size.height;
  common_handle.pix_average = kHighGainPixAverage;

  std::uint8_t* curve = nullptr;
  const bool allocated = allocate(curve, kLastMaplistBytes) &&
                         allocate(common_handle.detail_data, size.count()) &&
                         allocate(common_handle.k_data, size.count(), kUnitGain) &&
                         allocate(common_handle.zoom_output_data, size.count() * kMaxZoom * kMaxZoom);
  // Stored before the result is checked, so that `destroy_common_handle` can release the curve
  // when a later allocation in the chain failed.
  common_handle.last_maplist = curve;
  if (allocated) return kOk;
  destroy_common_handle();
  return kNoMemory;
}

// Releases the arrays only: the size and the calibration flags keep their values. `release` has to
// accept null pointers, since the first set-up comes through here too.
int destroy_common_handle() {
  const StateLock lock;
  release(common_handle.last_maplist);
  release(common_handle.detail_data);
  release(common_handle.k_data);
  release(common_handle.zoom_output_data);
  return kOk;
}

// A 256×192 crop from a 256×196 frame gives `raw_frame` 50176 samples and each of the other
// buffers 49152.
int init_data(CameraParam_t camera) {
  const StateLock lock;
  const std::size_t count = imageSizeOf(camera).count();
  // The stages also keep an image at the start of the raw buffer, even one too large to be cut from the
  // frame.
  bool allocated =
      allocate(raw_frame, std::max(count, std::size_t{camera.frame_width} * camera.frame_height));
  for (std::uint16_t** buffer : kImageBuffers) allocated = allocated && allocate(*buffer, count);
  if (allocated) return kOk;
  destroy_data();
  return kNoMemory;
}

int destroy_data() {
  const StateLock lock;
  release(raw_frame);
  for (std::uint16_t** buffer : kImageBuffers) release(*buffer);
  return kOk;
}

int init_pthread_sem() {
  return kOk;
}

int destroy_pthread_sem() {
  return kOk;
}

void hotmode_reverse(std::uint16_t* buffer, std::uint32_t count) {
  if (buffer != nullptr) vectorised<invert>(std::span(buffer, count));
}

int stream_function(void* /*argument*/) {
  return kOk;
}

// Recognises a buffer by its start address alone; a pointer into the middle of one gives false.
bool overruns(const void* buffer, std::size_t bytes) {
  const std::size_t imageBytes = imageSamples() * sizeof(Y14);
  if (buffer == common_handle.zoom_output_data) return bytes > imageBytes * kMaxZoom * kMaxZoom;
  const auto isBuffer = [buffer](std::uint16_t** record) { return *record == buffer; };
  return bytes > imageBytes && std::any_of(std::begin(kImageBuffers), std::end(kImageBuffers), isBuffer);
}

void installPaths(const TQISPClientConfiger& configer) {
  static Immortal<std::array<std::string, kFileCount>> texts;
  for (std::size_t i = 0; i < kFileCount; ++i) {
    (*texts)[i] = configer.*kPathFields[i];
    // Assigning to a string may move its characters, so the pointer is taken anew each time. One
    // read before another call may dangle afterwards.
    file_path[i] = (*texts)[i].c_str();
  }
}

Path pathOf(File file) {
  const char* text = file_path[static_cast<std::size_t>(file)];
  return text != nullptr ? Path(text) : Path();
}

bool buildRecords(const TQISPClientConfiger& configer) {
  // The paths are replaced even when the geometry is then refused.
  installPaths(configer);
  for (const std::int32_t side :
       {configer.cropColSize, configer.cropRowSize, configer.frameWidth, configer.frameHeight}) {
    // Checked while still signed: −1 would turn into a huge side in the conversion below.
    if (side < 1 || side > kMaxSide) return false;
  }
  const CameraParam_t camera = {.width = static_cast<std::uint32_t>(configer.cropColSize),
                                .height = static_cast<std::uint32_t>(configer.cropRowSize),
                                .frame_width = static_cast<std::uint32_t>(configer.frameWidth),
                                .frame_height = static_cast<std::uint32_t>(configer.frameHeight)};
  if (init_data(camera) != kOk || init_common_handle(camera) != kOk) {
    // Needed when only the second step failed, as `init_common_handle` cleans up its own arrays
    // but not the frames.
    destroy_data();
    return false;
  }
  isp_handle[static_cast<std::size_t>(Slot::common)] = &common_handle;
  return true;
}

}  // namespace talov7::isp
