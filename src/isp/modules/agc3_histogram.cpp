// Dual-platform tone mapping: the weighted histogram, and the areas into which it is divided.

#include <cstdlib>

#include "isp/modules/agc3.hpp"
#include "platform/vectorised.hpp"

namespace talov7::isp::agc3 {
namespace {

// A bin stops here instead of wrapping round, so a large even surface cannot turn into a small
// count.
constexpr int kFullBin = 16383;

/// The part of the area of interest that the image and the base layer have.
struct Area {
  // Limits the configured rectangle so that rows and columns may be out of range or crossed. Only
  // whole rows that fit the base layer count, and a width of zero gives no rows. With columns from
  // 300 to 200, `left` becomes 200 and no column remains.
  Area(const Params& params, ImageSize size)
      : stride(size.width),
        bottom(std::min<std::size_t>(
            {params.end_row, size.height, quotientOrZero(kAgc3BaseLayerSamples, stride)})),
        top(std::min<std::size_t>(params.start_row, bottom)),
        left(std::min({params.start_col, params.end_col, size.width})),
        columns(std::min(params.end_col, size.width) - left) {}

  // The image, the detail and the base layer share this index, as all three have the stride of the
  // image.
  std::size_t startOf(std::size_t row) const { return row * stride + left; }

  // Members are initialised in this order, and `bottom`, `top` and `columns` are computed from
  // earlier ones, so the order must stay.
  std::size_t stride;
  std::size_t bottom;
  std::size_t top;
  std::size_t left;
  std::size_t columns;
};

/// Gives the sum of the base layer, which is small enough for that to have 32 bits.
TALOV7_VECTORISED std::uint32_t removeDetail(const Y14* input, const std::int16_t* detail, Area area,
                                             Y14* base) {
  // 65536 samples of at most 65535 add up to 4294901760, which is still below 2^32.
  static_assert(kAgc3BaseLayerSamples <= 1 << 16);
  std::uint32_t sum = 0;
  for (std::size_t row = area.top; row < area.bottom; ++row) {
    const std::size_t start = area.startOf(row);
    // Only samples inside the area are written; the rest of the base layer keeps its old contents
    // and must not be read as part of this frame.
    for (std::size_t i = start; i < start + area.columns; ++i) {
      base[i] = static_cast<Y14>(input[i] - detail[i]);
      sum += base[i];
    }
  }
  return sum;
}

/// The class of each size of detail. The thresholds are bytes, so the last entry holds for all larger sizes.
class DetailClasses {
 public:
  // Goes from the highest threshold down, so that each lower class overwrites the start of the one
  // above. If the first two thresholds are 5 and 10, sizes 0 to 4 get class 0 and 5 to 9 class 1.
  // Where thresholds are out of order, the lower class wins.
  explicit DetailClasses(const Params& params) {
    std::fill(std::begin(classes_), std::end(classes_), kAgc3DetailClasses - 1);
    for (int k = kAgc3DetailClasses - 2; k >= 0; --k) std::fill_n(classes_, params.weight_piecewise[k], k);
  }

  std::size_t of(int detail) const { return classes_[std::min(std::abs(detail), UINT8_MAX)]; }

 private:
  std::uint8_t classes_[UINT8_MAX + 1];
};

// Counts every pixel of the area, while the histogram may skip some. This extra pass is made only
// when logging is on.
void reportClasses(const Params& params, Area area, const DetailClasses& classes) {
  int number[kAgc3DetailClasses] = {};
  for (std::size_t row = area.top; row < area.bottom; ++row) {
    for (const int detail : std::span(params.detail_data + area.startOf(row), area.columns)) {
      ++number[classes.of(detail)];
    }
  }
  for (std::size_t k = 0; k < kAgc3DetailClasses; ++k) {
    kAgc.debug({"number[%d] = %d", "get_histogram_status"}, static_cast<int>(k), number[k]);
  }
}

void countWeights(const Params& params, Area area, const DetailClasses& classes) {
  // A gap of zero is taken as one, as the loops below would otherwise never end.
  const std::size_t rowStep = std::max<std::size_t>(params.gap_row, 1);
  const std::size_t columnStep = std::max<std::size_t>(params.gap_col, 1);
  // The total and the search for the points go through all bins, so those of the last frame must
  // be gone.
  std::fill_n(params.image_hist, kY14Levels, 0);
  for (std::size_t row = area.top; row < area.bottom; row += rowStep) {
    const std::size_t start = area.startOf(row);
    for (std::size_t i = start; i < start + area.columns; i += columnStep) {
      // A pixel adds the weight of its class of detail, not one. The sum is formed as an `int`, so
      // the limit sees it before it is cut to 16 bits.
      std::uint16_t& bin = params.image_hist[clampY14(params.blured_image[i])];
      bin = static_cast<std::uint16_t>(
          std::min(bin + params.weight_value[classes.of(params.detail_data[i])], kFullBin));
    }
  }
}

void calculate_demarcation_point_value(Params& params) {
  kAgc.debug("acc_hist[GRAY_VALUE_MAX] = %d", static_cast<int>(params.tot));
  kAgc.debug("tot = %d", static_cast<int>(params.tot));
  // No point lies below the one that it follows, nor at 0, which stands for an empty histogram.
  const auto find = [&params](const char* key, const char* name, std::uint16_t percentage, int after) {
    // The percentage counts in 65536ths: a total of 100000 and a percentage of 655 give a
    // threshold of 999. As it has 16 bits, the threshold stays below the total unless the total is
    // zero.
    const std::uint64_t threshold = params.tot * percentage >> kFineBits;
    kAgc.debug({"percentage_of_%s = %d", "calculate_demarcation_point_value"}, key, percentage);
    kAgc.debug({"%s = %d", "calculate_demarcation_point_value"}, name, static_cast<int>(threshold));
    const std::size_t bin = firstBinAbove(levelsAt(params.image_hist), threshold);
    return static_cast<std::uint16_t>(bin < kY14Levels ? std::max<std::size_t>(bin, after) : 0);
  };
  // Each search needs the result of the one before as its lower bound. The two linear points form
  // a chain of their own, independent of these three.
  const auto low = find("low_throw_point", "LTP", params.percentage_of_low_throw_point, 1);
  const auto middle = find("demarcation_point", "DPP", params.percentage_of_demarcation_point, low);
  const auto high = find("high_throw_point", "HTP", params.percentage_of_high_throw_point, middle);
  const auto lineLow =
      find("linear_map_begin_point", "L_LTP", params.percentage_of_linear_map_begin_point, 1);
  const auto lineHigh =
      find("linear_map_end_point", "H_LTP", params.percentage_of_linear_map_end_point, lineLow);

  params.dynamic_map_demarcation_point_of_low_temperature = low;
  params.demarcation_point_between_low_and_high_temperature = middle;
  params.dynamic_map_demarcation_point_of_high_temperature = high;
  params.linear_map_demarcation_point_of_low_temperature = lineLow;
  params.linear_map_demarcation_point_of_high_temperature = lineHigh;
  kAgc.debug("i_L = %d", low);
  kAgc.debug("i_H = %d", high);
  kAgc.debug("i_D = %d", middle);
  kAgc.debug("il_H = %d", lineHigh);
  kAgc.debug("il_L = %d", lineLow);
}

/// The output levels for some input levels. Room that is negative sets no limit.
std::uint64_t intervalSize(int levels, std::uint16_t gain, std::int64_t room) {
  // The gain has two fractional bits, so 1000 levels with a gain of 6 ask for 1500. Room for 1200
  // cuts that to 1200, while room of -5 becomes a huge unsigned number and leaves 1500.
  return std::min(static_cast<std::uint64_t>(levels) * gain >> kGainBits, static_cast<std::uint64_t>(room));
}

// The demarcation point splits the output range between the two areas, so together they fit into
// it as long as the point lies between the saturation limits. The point is the one that the
// previous frame left behind.
void calculate_size_of_each_area(Params& params, Points points) {
  kAgc.debug("calculate_size_of_each_area");
  const int darkest = params.dark_saturation;
  const int brightest = kY14Max - params.bright_saturation;
  // This gain also serves the linear map and the undivided interval; only the high area has its
  // own.
  const std::uint16_t gain = params.gain_max_of_low_temperature;
  params.size_of_linear_map_area = intervalSize(points.lineHigh - points.lineLow, gain, brightest - darkest);
  params.total_size = intervalSize(points.high - points.low, gain, brightest - darkest);
  params.size_of_low_temperature_area =
      intervalSize(points.middle - points.low, gain, params.demarcation_point - darkest);
  params.size_of_high_temperature_area = intervalSize(
      points.high - points.middle, params.gain_max_of_high_temperature, brightest - params.demarcation_point);
  kAgc.debug("TAL = %d", static_cast<int>(params.size_of_linear_map_area));
  kAgc.debug("TA = %d", static_cast<int>(params.total_size));
  kAgc.debug("TA1 = %d", static_cast<int>(params.size_of_low_temperature_area));
  kAgc.debug("TA2 = %d", static_cast<int>(params.size_of_high_temperature_area));
}

// An empty range, as when two points coincide, gives zero.
TALOV7_VECTORISED std::uint16_t largestBin(const std::uint16_t* begin, const std::uint16_t* end) {
  std::uint16_t largest = 0;
  for (const std::uint16_t bin : std::span(begin, end)) largest = std::max(largest, bin);
  return largest;
}

TALOV7_VECTORISED std::uint32_t addUp(const std::uint16_t* begin, const std::uint16_t* end) {
  return std::accumulate(begin, end, std::uint32_t{0});
}

}  // namespace

std::uint32_t sumOfBins(const std::uint16_t* begin, const std::uint16_t* end) {
  return vectorised<addUp>(begin, end);
}

// The base layer must be ready before the weights are counted, because its levels select the bins.
void get_histogram_status(Params& params, const Y14* input, ImageSize size) {
  const Area area(params, size);
  const std::uint32_t sum = vectorised<removeDetail>(input, params.detail_data, area, params.blured_image);
  // The average covers all pixels of the area, whatever the gaps are, and is zero for an empty
  // area.
  params.average_current_frame =
      static_cast<std::uint16_t>(quotientOrZero(sum, (area.bottom - area.top) * area.columns));
  kAgc.debug("agc_average_current_frame = %d", params.average_current_frame);

  const DetailClasses classes(params);
  if (kAgc.logs()) reportClasses(params, area, classes);
  countWeights(params, area, classes);
  // Summed from the bins after they were limited, so that thresholds taken from this total match
  // what the bins really hold.
  params.tot = sumOfBins(params.image_hist, params.image_hist + kY14Levels);
  kAgc.debug("sum = %d", static_cast<int>(params.tot));
}

// The points must be stored first: `Points` reads them back from the block in order and in range,
// and the sizes and largest bins depend on that.
void update_size_and_demarcation_point_value(Params& params) {
  calculate_demarcation_point_value(params);
  const Points points(params);
  calculate_size_of_each_area(params, points);
  const std::uint16_t* bins = params.image_hist;
  params.maximum_count_of_low_temperature_area =
      vectorised<largestBin>(bins + points.low, bins + points.middle);
  params.maximum_count_of_high_temperature_area =
      vectorised<largestBin>(bins + points.middle, bins + points.high);
}

}  // namespace talov7::isp::agc3
