/*
 * Finds dead pixels, records them in a bitmap with one bit per pixel, and replaces them in each
 * frame by the mean of the good pixels around them. Detection rebuilds the bitmap from its input,
 * manual calibration adds single pixels, and correction reads the result. They share dp_table, so
 * init_dp_calibration_handle, which allocates it, has to run before init_dp_correction_handle,
 * which takes over the address. Repeating the calibration set-up drops the bitmap that correction
 * knew, and correction then passes frames on unrepaired until it is set up again too.
 */
#include "talov7/isp/modules/dpc.hpp"

#include <bit>
#include <cstdlib>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "isp/modules/smoothing.hpp"

namespace talov7::isp {

constinit isp_module_handle_t dp_calibration_handle;
constinit isp_module_handle_t dp_correction_handle;
constinit dp_calibration_priv_handle_t dp_calibration_priv_handle;
constinit dp_correction_priv_handle_t dp_correction_priv_handle;
// Owns the bitmap. The output_data of the calibration handle and the dp_table of the correction
// parameters hold the same address without owning it, so all three have to change together.
std::uint8_t* dp_table;

namespace {

using DetectionParams = dp_calibration_priv_handle_t;
using CorrectionParams = dp_correction_priv_handle_t;

constexpr Module kDetection = {
    .algorithm = Algorithm::dpc,
    .name = "dp calibration",
    .processWithoutData = {"data is null", kOk},
};

/// The same handle. Marking a pixel without a bitmap is a failure.
constexpr Module kMarking = {
    .algorithm = Algorithm::dpc,
    .name = "dp manual calibration",
    .processWithoutData = {"is_dp failed", kFailed},
};

constexpr Module kCorrection = {
    .algorithm = Algorithm::dpc,
    .name = "dp correction",
    .initWithoutData = "data is NULL\n",
};

constexpr Param kDetectionParams[] = {
    {DP_CALIBRATION_DELTA_THRESHOLD, field<&DetectionParams::delta_threshold>},
    {DP_CALIBRATION_MEDIAN_FILTER_NUM, field<&DetectionParams::median_filter_num>},
    {DP_CALIBRATION_MEAN_FILTER_NUM, field<&DetectionParams::mean_filter_num>},
};

constexpr Param kCorrectionParams[] = {
    {DP_CORRECTION_FILL_VALUE, field<&CorrectionParams::fill_value>},
    {DP_CORRECTION_MEAN_NUM, field<&CorrectionParams::dp_cor_mean_num>},
};

constexpr std::size_t kPixelsPerByte = 8;
// A set bit stands for a good pixel and a cleared bit for a dead one, so this byte describes eight
// good pixels.
constexpr std::uint8_t kAllGood = 0xFF;

// Rounds up, so that a last, partly used byte is counted: 17 pixels need (17 + 7) / 8 = 3 bytes.
constexpr std::size_t bitmapBytes(std::size_t pixels) {
  return (pixels + kPixelsPerByte - 1) / kPixelsPerByte;
}

// Byte 2 and bit 3 give pixel 2 * 8 + 3 = 19, counted along the rows from the first pixel.
constexpr std::size_t pixelAt(const dp_position& position) {
  return position.dead_pixel_byte_index * kPixelsPerByte + position.dead_pixel_bit_index;
}

bool isGood(const std::uint8_t* bitmap, std::size_t pixel) {
  return (bitmap[pixel / kPixelsPerByte] >> pixel % kPixelsPerByte & 1) != 0;
}

// For pixel 19 this clears bit 3 of byte 2 with the mask 0xF7. Marking a pixel twice changes
// nothing. Eight pixels share the byte that is read and written back, so writers must not overlap.
void markDead(std::uint8_t* bitmap, std::size_t pixel) {
  bitmap[pixel / kPixelsPerByte] &= static_cast<std::uint8_t>(~(1U << pixel % kPixelsPerByte));
}

// Compares each sample with a smoothed copy of the same input, so a pixel is judged against its
// surroundings and not against a fixed level.
void calculate_dead_pixel_table(Job job) {
  const auto& params = job.params<DetectionParams>();
  const std::span gains = job.input();
  const Buffer<std::uint16_t> usual =
      smoothed(gains.data(), job.size(), params.median_filter_num, params.mean_filter_num);
  // Leaves before the bitmap is touched, so the previous marks survive when smoothing yields no
  // buffer.
  if (!usual) return;
  std::uint8_t* bitmap = asBytes(job.handle().output_data);
  // Detection starts from a clean slate: marks set by hand or read from the stored table are lost
  // here, and manual calibration has to follow it.
  std::fill_n(bitmap, bitmapBytes(gains.size()), kAllGood);
  for (std::size_t i = 0; i < gains.size(); ++i) {
    // The difference is taken as int and can go negative without wrapping. With a threshold of 50,
    // a sample of 7950 against a usual 8000 is already dead, as equality counts; a threshold of 0
    // would mark every pixel.
    if (std::abs(usual[i] - gains[i]) >= params.delta_threshold) markDead(bitmap, i);
  }
}

int markByHand(Job job, ImagePoint point) {
  const ImageSize size = job.size();
  // The bitmap has no bounds of its own, so a column beyond the width would otherwise mark a pixel
  // in a later row.
  if (point.x >= size.width || point.y >= size.height)
    return fail({"this pixel is outside the image!", job.step()});
  // In an image 640 wide, column 5 of row 2 is pixel 2 * 640 + 5 = 1285.
  const std::size_t pixel = std::size_t{point.y} * size.width + point.x;
  std::uint8_t* bitmap = asBytes(job.handle().output_data);
  // Only a notice: marking goes on and the call still returns kOk.
  if (!isGood(bitmap, pixel)) fail({"this pixel is already in dp table!", job.step()});
  markDead(bitmap, pixel);
  return kOk;
}

/// The good pixels around one dead pixel after another. It keeps the columns that two windows of a row share,
/// so that even a wide window on a ruined bitmap stays affordable.
class Neighbourhood {
 public:
  // Halving makes the window odd: a dp_cor_mean_num of 4 or 5 gives a half of 2 and thus 5 by 5
  // pixels, while 0 or 1 leaves just the dead pixel itself. The image and the parameters are not
  // copied and must outlive this object.
  Neighbourhood(const Y14* image, ImageSize size, const CorrectionParams& params)
      : image_(image), size_(size), params_(params), half_(params.dp_cor_mean_num / 2) {}

  /// The pixels must come in ascending order.
  Y14 meanAround(std::size_t pixel) {
    const auto row = static_cast<int>(pixel / size_.width);
    const auto column = static_cast<int>(pixel % size_.width);
    // The window is cut off at the image borders, and its right end is exclusive. With a half of
    // 2, column 10 covers 8 up to but not including 13.
    const int left = std::max(column - half_, 0);
    const int right = std::min<int>(column + half_ + 1, size_.width);
    // Starts afresh in a new row or when the windows no longer overlap. Otherwise the sums slide:
    // going from column 10 to column 12 with a half of 2 removes columns 8 and 9 and adds 13 and
    // 14.
    if (row != row_ || left >= right_) {
      row_ = row;
      left_ = right_ = left;
      sum_ = count_ = 0;
    }
    while (left_ < left) addColumn(left_++, -1);
    while (right_ < right) addColumn(right_++, +1);
    // Dead pixels, the centre included, have no weight, so a window full of them has a count of 0
    // and takes the fill value instead of dividing by zero.
    return count_ != 0 ? static_cast<Y14>(sum_ / count_) : params_.fill_value;
  }

 private:
  // Adds or removes the good pixels of one column. Removal cancels an earlier addition exactly,
  // because row_, and with it the range of rows, stays the same until the sums are reset.
  void addColumn(int column, std::int64_t sign) {
    const int end = std::min<int>(row_ + half_ + 1, size_.height);
    for (int row = std::max(row_ - half_, 0); row < end; ++row) {
      const std::size_t pixel = static_cast<std::size_t>(row) * size_.width + column;
      const std::int64_t weight = isGood(params_.dp_table, pixel) ? sign : 0;
      sum_ += weight * image_[pixel];
      count_ += weight;
    }
  }

  const Y14* image_;
  ImageSize size_;
  const CorrectionParams& params_;
  int half_;
  // Matches no real row, so the first pixel always starts a new window.
  int row_ = -1;
  int left_ = 0;
  int right_ = 0;  ///< Beyond the last column.
  std::int64_t sum_ = 0;
  std::int64_t count_ = 0;
};

/// Visits the dead pixels in ascending order. They are rare, so it tests a word of the bitmap at a time.
template <typename Visit>
void forEachDeadPixel(const std::uint8_t* bitmap, std::size_t pixels, Visit visit) {
  // Bit n of a loaded word has to be pixel first + n, which holds only when the lowest byte comes
  // first in memory.
  static_assert(std::endian::native == std::endian::little);
  constexpr std::size_t kPixelsPerWord = 64;
  std::size_t first = 0;
  for (; first + kPixelsPerWord <= pixels; first += kPixelsPerWord) {
    // Inverting turns dead pixels into set bits, and dead &= dead - 1 drops the lowest one after
    // its visit. If only byte 2 differs from 0xFF and is 0xF7, bit 19 is visited and the word is
    // done.
    for (auto dead = ~loadValue<std::uint64_t>(bitmap + first / kPixelsPerByte); dead != 0;
         dead &= dead - 1) {
      visit(first + std::countr_zero(dead));
    }
  }
  // Fewer than 64 pixels are left. Testing them singly avoids reading beyond the bitmap and
  // ignores the spare bits of its last byte: 100 pixels make one word and 36 single tests.
  for (std::size_t pixel = first; pixel < pixels; ++pixel) {
    if (!isGood(bitmap, pixel)) visit(pixel);
  }
}

void correct_dead_pixel_according_dptable(Job job) {
  auto& params = job.params<CorrectionParams>();
  // Refreshed for each frame, so a value set through DP_CORRECTION_FILL_VALUE lasts only until the
  // next one is processed.
  params.fill_value = job.common().pix_average;
  const std::span output = job.output();
  // The whole frame is copied first, so good pixels need no further work and a missing bitmap
  // still lets the frame through.
  copySamples(job.input().data(), output.data(), output.size());
  if (params.dp_table == nullptr) {
    fail("data is null");
    return;
  }
  Neighbourhood neighbours(job.input().data(), job.size(), params);
  // Windows are summed from the input, where dead pixels weigh nothing, so a replaced value never
  // flows into the mean of its neighbours.
  forEachDeadPixel(params.dp_table, output.size(),
                   [&](std::size_t pixel) { output[pixel] = neighbours.meanAround(pixel); });
}

/// Frees the bitmap and forgets it wherever it is known.
void releaseBitmap() {
  // Both borrowed addresses are cleared before the memory goes, so neither module is left pointing
  // at a freed bitmap.
  dp_correction_priv_handle.dp_table = nullptr;
  dp_calibration_handle.output_data = nullptr;
  release(dp_table);
}

}  // namespace

// Writes 1 for a good pixel and 0 for a dead one, the reverse of what the name suggests. The table
// comes without a length, so the position has to lie inside it.
int is_dp(const std::uint8_t* table, const dp_position* position, std::uint8_t* good) {
  if (table == nullptr || position == nullptr || good == nullptr) return fail("data is NULL");
  const StateLock lock;
  *good = isGood(table, pixelAt(*position)) ? 1 : 0;
  return kOk;
}

// Works on whatever table it is given, not just dp_table. As in is_dp, the position is not checked
// against the size of the table.
int mark_the_pixel_as_dead_pixel(std::uint8_t* table, const dp_position* position) {
  if (table == nullptr || position == nullptr) return fail("data is NULL");
  const StateLock lock;
  markDead(table, pixelAt(*position));
  return kOk;
}

int dp_calibration_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                        isp_callback_t callback, void* callback_arg) {
  return kDetection.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int dp_calibration_destroy(isp_module_handle_t* handle) {
  return kDetection.destroy(handle);
}

int dp_calibration_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kDetection.setParam(handle, {kDetectionParams}, id, value);
}

int dp_calibration_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kDetection.getParam(handle, {kDetectionParams}, id, value);
}

int dp_auto_calibration(isp_module_handle_t* handle) {
  return kDetection.process(handle, calculate_dead_pixel_table);
}

int dp_manual_calibration(isp_module_handle_t* handle, std::uint16_t row, std::uint16_t col) {
  // Row and column arrive in this order, but the point takes the column first, as x.
  return kMarking.process(handle, [=](Job job) { return markByHand(job, {col, row}); });
}

int init_dp_calibration_handle(std::uint16_t* input) {
  const SetUp setUp("dp_calibration");
  if (input == nullptr) return SetUp::refuse("data is NULL");
  releaseBitmap();
  const std::size_t bytes = bitmapBytes(imageSamples());
  if (!allocate(dp_table, bytes, kAllGood))
    return SetUp::refuse("there is no more space for dp table", kNoMemory);
  // Read over a bitmap that is already all good. Set-up carries on whatever comes of the read.
  readTable(File::dp_table, std::span(dp_table, bytes));

  DetectionParams& params = dp_calibration_priv_handle;
  // The bitmap travels as the output buffer of the handle; detection and marking turn it back into
  // bytes.
  dp_calibration_init(&dp_calibration_handle, 0, &params, &common_handle, input,
                      reinterpret_cast<std::uint16_t*>(dp_table), nullptr, nullptr);
  const Config config = Config::load();
  config.section("dp_calibration", "dp_calibration_v1")
      .read({
          {"delta_threshold", params.delta_threshold},
          {"median_filter_num", params.median_filter_num},
          {"mean_filter_num", params.mean_filter_num},
      });
  // A missing configuration is reported only now, after the handle has been initialised and the
  // bitmap allocated.
  return config ? kOk : kFailed;
}

int destroy_dp_calibration_handle() {
  return dp_calibration_destroy(&dp_calibration_handle);
}

int dp_correction_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                       common_handle_t* common, std::uint16_t* input, std::uint16_t* output,
                       isp_callback_t callback, void* callback_arg) {
  return kCorrection.init(handle, {version, priv, common, input, output, callback, callback_arg});
}

int dp_correction_destroy(isp_module_handle_t* handle) {
  return kCorrection.destroy(handle);
}

int dp_correction_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kCorrection.setParam(handle, {kCorrectionParams}, id, value);
}

int dp_correction_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kCorrection.getParam(handle, {kCorrectionParams}, id, value);
}

int dp_correction(isp_module_handle_t* handle) {
  return kCorrection.process(handle, correct_dead_pixel_according_dptable);
}

int init_dp_correction_handle(std::uint16_t* input, std::uint16_t* output) {
  const SetUp setUp("dp_correction");
  if (input == nullptr || output == nullptr) return SetUp::refuse("data is NULL");
  CorrectionParams& params = dp_correction_priv_handle;
  // Takes the address as it is at this moment. If calibration has not been set up it is null, and
  // correction merely copies its frames.
  params.dp_table = dp_table;
  params.fill_value = common_handle.pix_average;
  dp_correction_init(&dp_correction_handle, 0, &params, &common_handle, input, output, nullptr, nullptr);
  const Config config = Config::load();
  config.section("dp_correction", "dp_correction_v1").read({{"dp_cor_mean_num", params.dp_cor_mean_num}});
  return config ? kOk : kFailed;
}

// The bitmap is freed here, whereas destroy_dp_calibration_handle leaves it alone. Detection and
// marking therefore lose their output as well and need a new set-up afterwards.
int destroy_dp_correction_handle() {
  const SetUp setUp;
  releaseBitmap();
  return dp_correction_destroy(&dp_correction_handle);
}

}  // namespace talov7::isp
