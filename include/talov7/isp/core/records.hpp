#pragma once

// The process-wide records of the ISP. The set-up of `TQISPClient` builds them and its release frees them.
//
// Every function of the ISP that takes a handle, or builds or frees a record, may be called on any thread.
// The variables themselves may be touched only while no frame, set-up or calibration runs.

#include <atomic>
#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(default)
namespace talov7::isp {

/// A 14-bit grey value in a 16-bit word.
using Y14 = std::uint16_t;
constexpr int kY14Max = 16383;
constexpr std::size_t kY14Levels = kY14Max + 1;

/// The results of the plain functions.
constexpr int kOk = 0;
constexpr int kFailed = -1;
constexpr int kNoMemory = -2;

/// The size of an image whose samples lie row after row, without padding.
struct ImageSize {
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  constexpr std::size_t count() const { return std::size_t{width} * height; }
};

/// A column and a row.
struct ImagePoint {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
};

/// The geometry of a camera, in samples.
struct CameraParam_t {
  std::uint32_t width = 0;  ///< Of the image window.
  std::uint32_t height = 0;
  std::uint32_t frame_width = 0;  ///< Of the sensor frame around it.
  std::uint32_t frame_height = 0;
};

/// The index of an algorithm's status byte, log flag and timing flag.
enum class Algorithm : std::uint32_t {
  none,
  kbc,
  dpc,
  rmvc,
  hbc,
  vbc,
  tnr,
  snr,
  agc,
  dde,
  bc,
  transform,
  zoom,
  crop,
  gamma,
  pseudo,
  ktbt,
  env,
  nuc_t,
  second_correction,
  second_calibration,
  blurred_screen,
};
constexpr std::size_t kAlgorithmCount = 22;

/// 1 from the start of a calibration until it has taken its last frame.
using CalibrationFlag = std::atomic<std::uint8_t>;

struct cali_status_t {
  CalibrationFlag k_cali_status = 0;
  CalibrationFlag b_cali_status = 0;
  CalibrationFlag dp_auto_cali_status = 0;
  CalibrationFlag dp_manual_cali_status = 0;
  CalibrationFlag rmvc_cali_status = 0;
  CalibrationFlag second_cali_status = 0;
};

/// The level to which the K/B correction brings a scene as warm as the shutter.
constexpr std::uint16_t kHighGainPixAverage = 4884;
constexpr std::uint16_t kLowGainPixAverage = 3384;

/// 1.0 in the K table.
constexpr std::uint16_t kUnitGain = 32768;

constexpr std::size_t kLastMaplistBytes = 67336;

/// The largest zoom along each axis.
constexpr int kMaxZoom = 4;

/// The frame description that all modules share.
struct common_handle_t {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t pix_average = 0;
  std::uint8_t algorithm_status[kAlgorithmCount] = {};
  cali_status_t cali_status;
  void* last_maplist = nullptr;               ///< The previous tone curve, `kLastMaplistBytes` long.
  std::int16_t* detail_data = nullptr;        ///< The detail layer of the image.
  std::uint16_t* k_data = nullptr;            ///< The gain of each pixel, Q15.
  std::uint16_t* zoom_output_data = nullptr;  ///< Room for the image at the largest zoom.

  constexpr ImageSize size() const { return {width, height}; }
};

using isp_callback_t = void (*)(void* argument);

/// One module, installed on its buffers. A module without an input or an output leaves that pointer null.
struct isp_module_handle_t {
  std::uint32_t version = 0;    ///< Which of the module's algorithms runs.
  void* priv_handle = nullptr;  ///< The parameter block of that version.
  common_handle_t* common_handle = nullptr;
  std::uint16_t* input_data = nullptr;
  std::uint16_t* output_data = nullptr;
  isp_callback_t callback = nullptr;  ///< Called after each frame by the modules that say so.
  void* callback_arg = nullptr;
};

/// The places of `isp_handle`.
enum class Slot : std::size_t {
  common = 0,
  k_calibration = 1,
  b_calibration = 2,
  kb_correction = 3,
  dp_calibration = 4,
  dp_correction = 5,
  hbc = 6,
  tnr = 8,
  rmvc_calibration = 10,
  rmvc_correction = 11,
  agc = 12,
  dde = 13,
  detail_extract = 14,
  gamma = 15,
  pseudo = 16,
  ktbt = 17,
  env = 18,
  nuc_t = 19,
  bc = 20,
  transform = 21,
  zoom = 22,
  crop = 23,
  second_calibration = 24,
  second_correction = 25,
  blurred_screen = 26,
};
constexpr std::size_t kSlotCount = 27;

/// The places of `file_path`.
enum class File : std::size_t { kt, bt, nuc_t, tau, json, second_correction_tau, cover, dp_table };
constexpr std::size_t kFileCount = 8;

extern common_handle_t common_handle;

/// The module registry: `common_handle` in slot 0, module handles in the others; null before the first
/// set-up.
extern void* isp_handle[kSlotCount];

/// The files that the modules' set-ups read. A null entry counts as a missing file.
extern const char* file_path[kFileCount];

/// The frame buffers: the sensor frame, and the input and output of the image and the temperature modules.
extern std::uint16_t* raw_frame;
extern std::uint16_t* image_frame1;
extern std::uint16_t* image_frame2;
extern std::uint16_t* temp_frame1;
extern std::uint16_t* temp_frame2;

/// Builds `common_handle` for the image window, with every gain 1.0. Without memory: -2 and no buffers.
int init_common_handle(CameraParam_t camera);

/// Frees the buffers of `common_handle`, if it has any; 0.
int destroy_common_handle();

/// Allocates the frame buffers, filled with zeros. Without memory: -2 and no buffers.
int init_data(CameraParam_t camera);

/// Frees the frame buffers, if there are any; 0.
int destroy_data();

/// Both give 0 and have nothing to do: the calibrations meet the frames through `TQISPClient`'s semaphores.
int init_pthread_sem();
int destroy_pthread_sem();

/// Inverts the polarity of `count` samples in place: v becomes 16383 − v, in 16 bits.
void hotmode_reverse(std::uint16_t* buffer, std::uint32_t count);

/// Does nothing; 0. The ISP has no stream thread of its own.
int stream_function(void* argument);

}  // namespace talov7::isp
#pragma GCC visibility pop
