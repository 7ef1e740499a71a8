/*
 * Judges whether a frame is rough all over, by the local spread of its samples. The frame is cut
 * into big square blocks and each of those into small ones; a big block's roughness is the mean of
 * the standard deviations of its small blocks. The first big block below the threshold settles the
 * answer as 0, and 1 means that none was below it. The lengths and the threshold live in one
 * parameter block, filled from the configuration or through the setters, and are read afresh for
 * each frame.
 */
#include "talov7/isp/modules/blurred_screen.hpp"

#include <cmath>

#include "isp/core/module.hpp"
#include "isp/core/set_up.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp {

constinit isp_module_handle_t blurred_screen_handle;
constinit blurred_screen_priv_handle_t blurred_screen_priv_handle;

namespace {

using Params = blurred_screen_priv_handle_t;

// The module has no output frame: `blurred_screen_init` passes null for it, and the verdict goes
// out through the `result` pointer of `blurred_screen_process`.
constexpr Module kBlurredScreen = {
    .algorithm = Algorithm::blurred_screen,
    .name = "blurred screen",
    .printsBlockAsPointer = true,
    .buffers = Module::Buffers::inputOnly,
    .initWithoutData = "data is null",
    .paramWithoutHandle = "data is NULL",
    .processWithBadVersion = {"version is not valid", kFailed},
};

// Zero is handled apart because a remainder by zero is undefined. It counts as dividing only zero,
// so a length of 0 is refused for any frame that has samples.
constexpr bool divides(int length, int whole) {
  return length != 0 ? whole % length == 0 : whole == 0;
}

// The length must divide both sides of the frame, so that the blocks cover it without a rest. For
// 640 by 512, 128 is taken, while 100 is refused because 512 leaves 12. A refused value leaves the
// stored one as it was.
int set_big_interval_length(Job job, const void* value) {
  const auto length = loadValue<std::uint16_t>(value);
  if (!divides(length, job.size().height) || !divides(length, job.size().width)) {
    fail("set data is wrong");
    return fail("set_big_interval_length failed");
  }
  job.params<Params>().big_interval_length = length;
  return kOk;
}

// Checked against the big length stored at this moment, so the big length has to be set first.
// With a big length of 128, 16 is taken and 24 is refused.
int set_small_interval_length(Job job, const void* value) {
  const auto length = loadValue<std::uint16_t>(value);
  if (!divides(length, job.params<Params>().big_interval_length)) {
    fail("set data is wrong");
    return fail("set_small_interval_length failed");
  }
  job.params<Params>().small_interval_length = length;
  return kOk;
}

// The two lengths are written through the checking setters and read as plain fields; the threshold
// is stored unchecked.
constexpr Param kParams[] = {
    {BLURRED_SCREEN_BIG_INTERVAL_LENGTH, {set_big_interval_length, field<&Params::big_interval_length>.get}},
    {BLURRED_SCREEN_SMALL_INTERVAL_LENGTH,
     {set_small_interval_length, field<&Params::small_interval_length>.get}},
    {BLURRED_SCREEN_SINGLE_PART_THRESHOLD, field<&Params::single_part_threshold>},
};

/// Keeps one hot object from making its block rough.
constexpr int kMaxDelta = 1000;

/// A square of the frame, seen as differences from the frame's mean. They are worked out on demand, since an
/// ordinary frame is settled by its first block.
struct Block {
  const Y14* corner;
  std::size_t stride;
  std::size_t side;
  int frameMean;

  // `row` and `column` count squares of `length` samples, not samples. With a stride of 640, row
  // 1, column 2 and length 16 give an offset of (640 + 2) * 16 = 10272, which is 16 rows down and
  // 32 samples across. Nothing is checked here, so callers must stay within the whole squares that
  // fit.
  Block part(std::size_t row, std::size_t column, std::size_t length) const {
    return {corner + (row * stride + column) * length, stride, length, frameMean};
  }

  // With a frame mean of 3000, a sample of 5000 is visited as 1000 and one of 2900 as -100.
  // Shifting by the mean would not alter a deviation by itself; it matters because the limits lie
  // around it.
  template <typename Visit>
  void forEachDelta(Visit visit) const {
    for (std::size_t row = 0; row < side; ++row) {
      for (const Y14 sample : std::span(corner + row * stride, side))
        visit(std::clamp(sample - frameMean, -kMaxDelta, kMaxDelta));
    }
  }
};

// Each row is summed in 32 bits, which has room for 65537 samples of the largest 16-bit value, and
// only the row sums are added in 64 bits. The mean is rounded down, and an empty frame gives 0
// instead of a division by zero.
TALOV7_VECTORISED int meanOf(const Y14* frame, ImageSize size) {
  std::uint64_t total = 0;
  for (std::size_t row = 0; row < size.height; ++row) {
    std::uint32_t sum = 0;
    for (const Y14 sample : std::span(frame + row * size.width, size.width)) sum += sample;
    total += sum;
  }
  return size.count() != 0 ? static_cast<int>(total / size.count()) : 0;
}

// Needs a side of at least 1, which the caller makes sure of. The first pass finds the block's own
// mean, since the deltas are taken from the frame's; the second sums the squares around it. Deltas
// of -2, 0, 0 and 2 give a mean of 0 and the root of 8 / 4, about 1.41.
double standardDeviation(const Block& block) {
  const auto count = static_cast<double>(block.side * block.side);
  std::int64_t sum = 0;
  block.forEachDelta([&](int delta) { sum += delta; });
  const double mean = static_cast<double>(sum) / count;
  double squares = 0;
  block.forEachDelta([&](int delta) { squares += (delta - mean) * (delta - mean); });
  return std::sqrt(squares / count);
}

/// NaN, which is below no threshold, when no small block fits.
double calculate_standard_deviation_mean_of_big_interval(const Block& block, std::size_t smallLength) {
  if (smallLength == 0 || smallLength > block.side) return std::numeric_limits<double>::quiet_NaN();
  // At least 1 after the check above, so the division at the end has a non-zero divisor. A side of
  // 64 with small blocks of 16 gives 4 per side and the mean of 16 deviations; a rest at the right
  // and bottom is left out.
  const std::size_t perSide = block.side / smallLength;
  double sum = 0;
  for (std::size_t row = 0; row < perSide; ++row) {
    for (std::size_t column = 0; column < perSide; ++column) {
      kBlurredScreen.debug("small interval framesize = %zu", smallLength * smallLength);
      sum += standardDeviation(block.part(row, column, smallLength));
    }
  }
  return sum / static_cast<double>(perSide * perSide);
}

/// Whether every big block is rough.
bool determine_current_screen_status(Job job) {
  const auto& params = job.params<Params>();
  const ImageSize size = job.size();
  const std::size_t length = params.big_interval_length;
  // Rounds down and gives 0 for a zero length. A frame of 640 by 512 with a length of 128 has 4
  // rows and 5 columns of blocks.
  const auto fitting = [](std::size_t whole, std::size_t part) { return part != 0 ? whole / part : 0; };
  const std::size_t rows = fitting(size.height, length);
  const std::size_t columns = fitting(size.width, length);
  kBlurredScreen.debug("framesize = %zu", size.count());
  kBlurredScreen.debug("big_interval_length = %d", params.big_interval_length);
  kBlurredScreen.debug("small_interval_length = %d", params.small_interval_length);
  kBlurredScreen.debug("big_interval_num = %d",
                       static_cast<std::uint16_t>(fitting(size.count(), length * length)));
  kBlurredScreen.debug("big_interval_row_max = %zu", rows);
  kBlurredScreen.debug("big_interval_col_max = %zu", columns);

  // Only a starting point for `part`, which takes the corner, stride and mean from it; its side of
  // 0 is never visited.
  const Block frame = {job.input().data(), size.width, 0, vectorised<meanOf>(job.input().data(), size)};
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      const double roughness = calculate_standard_deviation_mean_of_big_interval(
          frame.part(row, column, length), params.small_interval_length);
      // A roughness equal to the threshold still counts as rough, and so does NaN, for which the
      // comparison is false. Where no big block fits, the loops do not run and the answer is true.
      if (roughness < params.single_part_threshold) return false;
    }
  }
  return true;
}

}  // namespace

int blurred_screen_init(isp_module_handle_t* handle, std::uint32_t version, void* priv,
                        common_handle_t* common, std::uint16_t* input, isp_callback_t callback,
                        void* callback_arg) {
  return kBlurredScreen.init(handle, {version, priv, common, input, nullptr, callback, callback_arg});
}

int blurred_screen_destroy(isp_module_handle_t* handle) {
  return kBlurredScreen.destroy(handle);
}

int blurred_screen_set_param(isp_module_handle_t* handle, std::uint32_t id, const void* value) {
  return kBlurredScreen.setParam(handle, {kParams}, id, value);
}

int blurred_screen_get_param(isp_module_handle_t* handle, std::uint32_t id, void* value) {
  return kBlurredScreen.getParam(handle, {kParams}, id, value);
}

// `result` is written only inside `judge`, so it keeps its old value whenever the frame is not
// judged. A null `result` is logged there and not written through.
int blurred_screen_process(isp_module_handle_t* handle, int /*unused*/, std::int32_t* result) {
  const Where loggedAs("determine_current_screen_status");
  const auto judge = [&](Job job) {
    if (result == nullptr) {
      fail({"data is NULL", loggedAs});
    } else {
      *result = determine_current_screen_status(job) ? 1 : 0;
    }
  };
  return kBlurredScreen.process(handle, judge, loggedAs);
}

// Copies one square block into a packed buffer, which must hold `length * length` samples. The
// position counts blocks: row 1, column 2 and length 16 start at row 16, sample 32, and need at
// least 32 rows and a stride of 48.
int get_interval_data(const BlockPosition* position, const BlockSource* size, const std::int16_t* source,
                      std::uint16_t length, std::int16_t* destination) {
  if (position == nullptr || size == nullptr || source == nullptr || destination == nullptr)
    return fail("data is NULL");
  const std::size_t top = std::size_t{position->row} * length;
  const std::size_t left = std::size_t{position->column} * length;
  if (top + length > size->rows || left + length > size->stride) return fail("get_interval_data failed");
  for (std::size_t row = top; row < top + length; ++row) {
    // `copy_n` returns the end of what it wrote, so the next row follows without a gap.
    destination = std::copy_n(source + row * size->stride + left, length, destination);
  }
  return kOk;
}

int init_blurred_screen_handle(std::uint16_t* input) {
  const SetUp setUp("blurred_screen");
  if (input == nullptr) return SetUp::refuse("data is null");
  const Config config = Config::load();
  if (!config) return kFailed;

  Params& params = blurred_screen_priv_handle;
  const Section section = config.section("blurred_screen", "blurred_screen_v1");
  section.read({{"single_part_threshold", params.single_part_threshold}});
  // These values do not pass through the setters, so their divisibility checks do not apply. The
  // frame judgement therefore handles zero lengths and rests itself.
  section["chunk_method"].read({
      {"big_interval_length", params.big_interval_length},
      {"small_interval_length", params.small_interval_length},
  });
  return blurred_screen_init(&blurred_screen_handle, 0, &params, &common_handle, input, nullptr, nullptr);
}

int destroy_blurred_screen_handle() {
  return blurred_screen_destroy(&blurred_screen_handle);
}

}  // namespace talov7::isp
