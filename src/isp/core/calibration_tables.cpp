#include "isp/core/calibration_tables.hpp"

#include <sha2.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/text.hpp"

namespace talov7::isp {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Verdict = std::optional<std::string>;

constexpr int kOneQ14 = 1 << 14;
constexpr int kOneQ15 = 1 << 15;
constexpr int kY14Largest = (1 << 14) - 1;
constexpr std::size_t kDriftBytes = 2402;

template <typename Word>
std::vector<Word> wordsOf(Bytes table) {
  std::vector<Word> words(table.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<Word>(table[2 * i] | table[2 * i + 1] << 8);
  }
  return words;
}

template <typename Word>
bool allWithin(const std::vector<Word>& words, int lowest, int highest) {
  return std::all_of(words.begin(), words.end(), [=](Word w) { return w >= lowest && w <= highest; });
}

template <typename Word>
bool isConstant(const std::vector<Word>& words) {
  return std::adjacent_find(words.begin(), words.end(), std::not_equal_to<>()) == words.end();
}

/// The drift tables follow the focal plane's temperature, which changes them a little per tenth of a kelvin.
template <typename Word>
bool isSmooth(const std::vector<Word>& words, int largestStep) {
  return std::adjacent_find(words.begin(), words.end(),
                            [=](int a, int b) { return std::abs(a - b) > largestStep; }) == words.end();
}

constexpr int kLargestDriftStep = kOneQ14 / 32;

/// A sensor with more dead pixels than one in this many would not have left the factory.
constexpr std::size_t kDeadPixelShare = 16;

Verdict driftGains(Bytes table, TableScope /*scope*/) {
  const auto gains = wordsOf<std::uint16_t>(table);
  if (!allWithin(gains, kOneQ14 / 2, 2 * kOneQ14)) return "has gains far from unity";
  if (!isSmooth(gains, kLargestDriftStep)) return "jumps between neighbouring entries";
  return std::nullopt;
}

Verdict driftOffsets(Bytes table, TableScope /*scope*/) {
  const auto offsets = wordsOf<std::int16_t>(table);
  if (!allWithin(offsets, -kY14Largest, kY14Largest)) return "has offsets beyond the 14-bit scale";
  if (!isSmooth(offsets, kLargestDriftStep)) return "jumps between neighbouring entries";
  // A camera's offsets drift with its focal plane; one offset everywhere is zeroed or erased storage.
  if (isConstant(offsets)) return "is the same everywhere";
  return std::nullopt;
}

/// In 1/16 K: −100 °C, and beyond the hottest scene that each gain is calibrated for (150 °C and 550 °C).
constexpr int kColdestNucT = 16 * 173;
constexpr int hottestNucT(bool gainHigh) {
  return 16 * (gainHigh ? 273 + 500 : 273 + 1000);
}
constexpr int kNarrowestNucTSpan = 16 * 100;

Verdict nucT(Bytes table, TableScope scope) {
  const auto curve = wordsOf<std::uint16_t>(table);
  if (!allWithin(curve, kColdestNucT, hottestNucT(scope.gainHigh)))
    return "has temperatures beyond its gain's range";
  if (std::abs(curve.front() - curve.back()) < kNarrowestNucTSpan) return "spans too few temperatures";
  const bool rises = curve.back() > curve.front();
  const auto turns = rises ? std::is_sorted(curve.begin(), curve.end())
                           : std::is_sorted(curve.begin(), curve.end(), std::greater<>());
  if (!turns) return "does not run one way";
  return std::nullopt;
}

/// Dead pixels have no gain, and every other one lies near unity. A gain of all ones is what erased or
/// overwritten storage reads.
Verdict gains(Bytes table, TableScope /*scope*/) {
  const auto words = wordsOf<std::uint16_t>(table);
  const auto nearUnity = std::count_if(words.begin(), words.end(),
                                       [](std::uint16_t g) { return g >= kOneQ15 / 4 && g < 0xFFFF; });
  if (static_cast<std::size_t>(nearUnity) < words.size() - words.size() / kDeadPixelShare) {
    return "has too few gains near unity";
  }
  return std::nullopt;
}

Verdict offsets(Bytes table, TableScope /*scope*/) {
  const auto words = wordsOf<std::uint16_t>(table);
  if (!allWithin(words, 0, kY14Largest)) return "has offsets beyond the 14-bit scale";
  return std::nullopt;
}

Verdict deadPixels(Bytes table, TableScope scope) {
  std::size_t dead = 0;
  for (std::size_t i = 0; i < scope.pixels; ++i) dead += (table[i / 8] >> (i % 8) & 1) == 0;
  if (dead > scope.pixels / kDeadPixelShare)
    return formatText("marks %zu of %zu pixels dead", dead, scope.pixels);
  return std::nullopt;
}

constexpr int kStrongestCover = 511;

Verdict cover(Bytes table, TableScope /*scope*/) {
  const auto pattern = wordsOf<std::int16_t>(table);
  if (!allWithin(pattern, -kStrongestCover, kStrongestCover)) return "has values beyond ±511";
  if (isConstant(pattern)) return "is the same everywhere";
  return std::nullopt;
}

/// Tenths of a kelvin: the drift tables must start where a focal plane may be, −100 °C to 100 °C.
constexpr int kLowestDriftOrigin = 1730;
constexpr int kHighestDriftOrigin = 3730;

Verdict tempParams(Bytes table, TableScope /*scope*/) {
  const auto words = wordsOf<std::int16_t>(table.first(6));
  const int slope = words[0];
  const int origin = static_cast<std::uint16_t>(words[2]);
  if (slope == 0) return "has no thermometer slope";
  if (origin < kLowestDriftOrigin || origin > kHighestDriftOrigin)
    return "has a drift table origin out of range";
  return std::nullopt;
}

/// The factory trims the sensor's ADC gain (six bits: byte 28's top bit, then byte 29's low five) and its LDO
/// (byte 31). A trim at either end of its range is one that failed, or storage that was wiped.
Verdict trims(Bytes table, TableScope /*scope*/) {
  constexpr int kHighestAdcGain = 63;
  constexpr int kHighestLdo = 255;
  const int adcGain = table[28] >> 7 | (table[29] & 0x1F) << 1;
  const int ldo = table[31];
  if (adcGain == 0 || adcGain == kHighestAdcGain || ldo == 0 || ldo == kHighestLdo)
    return "has a trim at its end";
  return std::nullopt;
}

/// A sensor is brought to its level with codes around the middle; codes at their ends are the exception.
Verdict offsetCodes(Bytes table, TableScope /*scope*/) {
  constexpr int kHighestCode = 15;
  std::size_t atEnds = 0;
  for (const std::uint8_t byte : table) {
    for (const int code : {byte & kHighestCode, byte >> 4}) atEnds += code == 0 || code == kHighestCode;
  }
  if (atEnds > table.size()) return "has most codes at their ends";
  return std::nullopt;
}

constexpr TableKindInfo kKinds[] = {
    {TableKind::driftGains, kDriftBytes, 0, driftGains},
    {TableKind::driftOffsets, kDriftBytes, 0, driftOffsets},
    {TableKind::nucT, 16384, 0, nucT},
    {TableKind::gains, 0, 16, gains},
    {TableKind::offsets, 0, 16, offsets},
    {TableKind::deadPixels, 0, 1, deadPixels},
    {TableKind::cover, 0, 16, cover},
    {TableKind::tempParams, 48, 0, tempParams},
    {TableKind::trims, 256, 0, trims},
    {TableKind::offsetCodes, 26260, 0, offsetCodes},
};

/// A digest file holds one short line; anything longer is not one.
constexpr std::size_t kLongestDigestLine = 512;

std::string sha256Of(Bytes content) {
  char digits[SHA256_DIGEST_STRING_LENGTH];
  SHA256Data(content.data(), content.size(), digits);
  return digits;
}

std::string digestLine(const Path& table, Bytes content) {
  return sha256Of(content) + "  " + table.filename().string() + "\n";
}

}  // namespace

const TableKindInfo& tableKind(TableKind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

std::size_t tableSize(TableKind kind, TableScope scope) {
  const TableKindInfo& info = tableKind(kind);
  return info.bitsPerPixel == 0 ? info.bytes : (scope.pixels * info.bitsPerPixel + 7) / 8;
}

std::optional<std::string> tableProblem(TableKind kind, TableScope scope,
                                        std::span<const std::uint8_t> table) {
  const std::size_t size = tableSize(kind, scope);
  if (table.size() != size) return formatText("has %zu bytes, not %zu", table.size(), size);
  return tableKind(kind).implausible(table, scope);
}

TableCheck checkStoredTable(TableKind kind, TableScope scope, const Path& file) {
  TableCheck check;
  const std::size_t size = tableSize(kind, scope);
  // One byte more than the kind's size tells a long file from a whole one.
  check.content = files::read(file, size + 1);
  if (!check.content) {
    // A link that cannot be followed is there, but cannot be read.
    check.problem = isAbsent(file) ? "is missing" : "cannot be read";
  } else if (check.content->size() != size) {
    check.problem = tableProblem(kind, scope, check.content->bytes());
  } else if (const std::optional<Data> digest = files::read(digestPathOf(file), kLongestDigestLine)) {
    check.hasDigest = true;
    if (digest->text() != digestLine(file, check.content->bytes()))
      check.problem = "does not match its digest";
  }
  if (!check.problem) check.problem = tableProblem(kind, scope, check.content->bytes());
  return check;
}

Path digestPathOf(const Path& table) {
  Path digest = table;
  digest += ".sha256";
  return digest;
}

bool writeDigest(const Path& table, std::span<const std::uint8_t> content) {
  return files::replace(digestPathOf(table), bytesOf(digestLine(table, content)));
}

bool saveTable(const Path& file, std::span<const std::uint8_t> content) {
  const Path digest = digestPathOf(file);
  return (!files::exists(digest) || files::remove(digest)) && files::replace(file, content) &&
         writeDigest(file, content);
}

bool isAbsent(const Path& file) {
  std::error_code error;
  return std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found;
}

std::string setAside(const Path& file) {
  Path aside = file;
  aside += ".damaged";
  const Path digest = digestPathOf(file);
  // An older damaged copy makes room for the newer.
  const bool moved = files::remove(aside) && files::move(file, aside);
  if (moved && !isAbsent(digest)) {
    std::ignore = files::remove(digestPathOf(aside)) && files::move(digest, digestPathOf(aside));
  }
  return moved ? "set aside as " + aside.filename().string() : "could not be set aside";
}

bool clearPlaceOf(const Path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
  if (error) return status.type() == std::filesystem::file_type::not_found;
  if (status.type() == std::filesystem::file_type::regular) return true;
  return files::remove(file);
}

}  // namespace talov7::isp
