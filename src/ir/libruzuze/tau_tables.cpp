/*
 * Turns a humidity, a temperature and a distance into positions in flat transmittance tables, and
 * stores or looks up entries there. Writers go through exactIndex, which looks for a grid point;
 * readers go through bracket and let TauGrid interpolate from the point at or below. The index
 * functions print their own message when they refuse a value, so the table functions just return
 * kInvalid. Rows follow one another with distance running fastest. Apart from this stand an
 * average over a square of pixels and a Q14 ratio of two differences.
 */
#include "ir/libruzuze/library.hpp"
#include "ir/libruzuze/radiometry.hpp"
#include "ir/libruzuze/tau_grid.hpp"

namespace talov7::ruzuze {
namespace {

constexpr std::size_t kColumns = std::tuple_size_v<decltype(dist_table)>;
constexpr std::size_t kAmbientRows = std::tuple_size_v<decltype(temp_table)>;
// A humidity tau table is four such blocks, one for each bin, so bin 2 starts at entry 2 *
// kBinEntries.
constexpr std::size_t kBinEntries = kAmbientRows * kColumns;

/// The ambient temperatures without the repeated last one.
std::span<const double> distinctAmbients() {
  // Between two equal temperatures the interpolation width would be 0, so bracketing must not see
  // the repeat.
  return std::span(temp_table).first(kAmbientRows - 1);
}

bool isOn(double gridPoint, double value) {
  return std::abs(gridPoint - value) < kGridTolerance;
}

/// The grid point that the value is on; the last one when there is none.
std::size_t exactIndex(std::span<const double> list, double value) {
  return std::find_if(list.begin(), list.end() - 1, [value](double entry) { return isOn(entry, value); }) -
         list.begin();
}

}  // namespace

int get_NUC_value(const std::uint16_t* frame, Resolution resolution, PixelPoint position,
                  std::uint16_t* result) {
  if (frame == nullptr) return RUZUZE_FAIL("src is NULL");
  constexpr int kSide = 5;
  std::array<std::uint16_t, std::size_t{kSide} * kSide> samples;
  // A refused square ends the call here, before the uninitialised samples could be averaged.
  if (get_pixel_square_array(frame, resolution, position, kSide, samples.data()) != kOk) return kInvalid;
  return get_array_average_value(samples.data(), samples.size(), result);
}

int calculate_tau(std::uint32_t a, std::int32_t b, std::uint32_t c, std::int32_t d) {
  // The subtractions wrap as unsigned and are then read as signed, so an a below b gives a
  // negative difference instead of a huge one. With a = 3000, b = 1000, c = 5000 and d = 1000 the
  // ratio is 2000 / 4000, which gives half of kQ14One.
  const double ratio =
      static_cast<double>(static_cast<std::int32_t>(a - b)) / static_cast<std::int32_t>(c - d);
  return truncated<int>(std::min(ratio, 1.0) * kQ14One);
}

int get_dist_write_index(std::uint16_t* index, float distance) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  // The condition is negated so that NaN, which fails both comparisons, is refused.
  if (!(distance > 0.249 && distance < 50.001)) return RUZUZE_FAIL("d is invalid");
  *index = exactIndex(dist_table, distance);
  return kOk;
}

int get_temp_write_index(std::uint16_t* index, float ambient_temp) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  if (!within(ambient_temp, temp_table.front(), temp_table.back())) return RUZUZE_FAIL("d is invalid");
  *index = exactIndex(distinctAmbients(), ambient_temp);
  return kOk;
}

int get_target_temp_write_index(std::uint16_t* index, float kelvin) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  // The bounds are -25 and 1350 degrees Celsius in kelvin, each widened by 0.001.
  if (!(kelvin > 248.149 && kelvin < 1623.151)) return RUZUZE_FAIL("target tempperature is invalid");
  *index = exactIndex(target_temp_table, kelvin);
  return kOk;
}

int get_dist_read_index(std::uint16_t* index, float distance) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  // The last distance is refused, but one that is less than kGridTolerance below it passes and
  // brackets to the last column, which TauGrid reads without a neighbour.
  if (!(distance >= dist_table.front() && distance < dist_table.back())) {
    return RUZUZE_FAIL("dist is invalid");
  }
  *index = bracket(dist_table, distance);
  return kOk;
}

// Refuses no temperature: one below the table gives row 0, one well above it the last distinct
// row.
int get_temp_read_index(std::uint16_t* index, float ambient_temp) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  *index =
      isOn(temp_table.back(), ambient_temp) ? kAmbientRows - 1 : bracket(distinctAmbients(), ambient_temp);
  return kOk;
}

int get_target_temp_read_index(std::uint16_t* index, float kelvin) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  *index = bracket(target_temp_table, kelvin);
  return kOk;
}

// A bin includes its lower bound: 0.5 gives bin 2, 0.49 gives bin 1.
int get_hum_index(std::uint16_t* index, float humidity) {
  if (index == nullptr) return RUZUZE_FAIL("data is NULL");
  if (!within(humidity, 0, 1)) return RUZUZE_FAIL("humidity is invalid");
  *index = humidityBin(humidity);
  return kOk;
}

int write_tau(std::uint16_t* table, std::uint16_t tau, float humidity, float ambient_temp, float distance) {
  if (table == nullptr) return RUZUZE_FAIL("correct table is NULL");
  std::uint16_t bin = 0, row = 0, column = 0;
  if (get_hum_index(&bin, humidity) != kOk || get_temp_write_index(&row, ambient_temp) != kOk ||
      get_dist_write_index(&column, distance) != kOk) {
    return kInvalid;
  }
  // Bin 1, row 2, column 3 lands at (kAmbientRows + 2) * kColumns + 3.
  table[bin * kBinEntries + row * kColumns + column] = tau;
  return kOk;
}

int read_tau(const std::uint16_t* table, std::uint16_t* tau, float humidity, float ambient_temp,
             float distance) {
  if (table == nullptr || tau == nullptr) return RUZUZE_FAIL("correct table is NULL");
  std::uint16_t bin = 0, row = 0, column = 0;
  if (get_hum_index(&bin, humidity) != kOk || get_temp_read_index(&row, ambient_temp) != kOk ||
      get_dist_read_index(&column, distance) != kOk) {
    return kInvalid;
  }
  const TauGrid grid{table + bin * kBinEntries, temp_table, dist_table};
  // Row 0 also stands for temperatures below the table, where blending would extrapolate, so it is
  // read alone. The last distinct row is too, because the row after it has the same temperature.
  const bool innerRow = row > 0 && row + 1U < distinctAmbients().size();
  *tau = innerRow ? grid.between({row, ambient_temp}, {column, distance}, kRoundDown)
                  : grid.alongRow(row, {column, distance});
  return kOk;
}

int write_tau_with_target_temp_and_dist(std::uint16_t* table, std::uint32_t tau, float target_temp,
                                        float distance) {
  if (table == nullptr) return RUZUZE_FAIL("correct table is NULL");
  std::uint16_t row = 0, column = 0;
  if (get_target_temp_write_index(&row, toKelvin(target_temp)) != kOk ||
      get_dist_write_index(&column, distance) != kOk) {
    return kInvalid;
  }
  // Only the low 16 bits of tau are kept.
  table[row * kColumns + column] = tau;
  return kOk;
}

int read_tau_with_target_temp_and_dist(const std::uint16_t* table, std::uint16_t* tau, float target_temp,
                                       float distance) {
  if (table == nullptr || tau == nullptr) return RUZUZE_FAIL("data is NULL");
  const float kelvin = toKelvin(target_temp);
  std::uint16_t row = 0, column = 0;
  if (get_target_temp_read_index(&row, kelvin) != kOk || get_dist_read_index(&column, distance) != kOk) {
    return kInvalid;
  }
  // Generation 1 is fixed here, whatever version a header gives, because the indices above come
  // from target_temp_table and dist_table.
  const TauGrid grid = CorrectTable(table).grid(/*generation=*/1);
  const bool innerRow = row > 0 && row + 1U < target_temp_table.size();
  *tau = innerRow ? grid.between({row, kelvin}, {column, distance}, kRoundToNearest)
                  : grid.alongRow(row, {column, distance});
  return kOk;
}

}  // namespace talov7::ruzuze
