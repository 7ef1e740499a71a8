#include "isp/core/calibration_tables.hpp"

#include <fcntl.h>
#include <sha2.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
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

template <typename Range>
bool isConstant(const Range& values) {
  return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) == values.end();
}

/// The drift tables follow the focal plane's temperature, which changes them a little per tenth of a kelvin.
template <typename Word>
bool isSmooth(const std::vector<Word>& words, int largestStep) {
  return std::adjacent_find(words.begin(), words.end(),
                            [=](int a, int b) { return std::abs(a - b) > largestStep; }) == words.end();
}

/// A tenth of a kelvin of the focal plane changes its response by far less than an eighth of the signal or of
/// the 14-bit scale; a larger step between neighbours is a flipped high bit.
constexpr int kLargestDriftStep = kOneQ14 / 8;

/// The dead-pixel correction fills a dead pixel from its live neighbours, so it needs most of them: a sensor
/// with a quarter of its pixels dead gives no picture, and none leaves the factory.
constexpr std::size_t kDeadPixelShare = 4;

/// The drift gain evens out how the sensor's response follows its own temperature, which changes it by far
/// less than a factor of two over the range that the camera works in.
Verdict driftGains(Bytes table, TableScope /*scope*/) {
  const auto gains = wordsOf<std::uint16_t>(table);
  if (!allWithin(gains, kOneQ14 / 2, 2 * kOneQ14)) return "has gains far from unity";
  if (!isSmooth(gains, kLargestDriftStep)) return "jumps between neighbouring entries";
  return std::nullopt;
}

/// Zero offsets are what a camera whose response does not drift in offset has, so any smooth table of
/// offsets within the 14-bit scale may be one.
Verdict driftOffsets(Bytes table, TableScope /*scope*/) {
  const auto offsets = wordsOf<std::int16_t>(table);
  if (!allWithin(offsets, -kY14Largest, kY14Largest)) return "has offsets beyond the 14-bit scale";
  if (!isSmooth(offsets, kLargestDriftStep)) return "jumps between neighbouring entries";
  return std::nullopt;
}

/// Any 16-bit entry is a temperature from 0 K up, and a camera may be calibrated for any span of scenes, so
/// no temperature bound is safe. What every table of this kind does is rise or fall with the NUC value all
/// the way, since a hotter scene gives a larger signal; and a table of one temperature everywhere, which is
/// what zeroed or erased storage reads, tells no scene from another.
Verdict nucT(Bytes table, TableScope /*scope*/) {
  const auto curve = wordsOf<std::uint16_t>(table);
  if (isConstant(curve)) return "is the same everywhere";
  const bool rises = curve.back() > curve.front();
  const auto turns = rises ? std::is_sorted(curve.begin(), curve.end())
                           : std::is_sorted(curve.begin(), curve.end(), std::greater<>());
  if (!turns) return "does not run one way";
  return std::nullopt;
}

/// A pixel's gain is the mean response over its own, and the pixels of a sensor differ in response by a few
/// per cent, so most gains lie near unity. One whose response is half again or two thirds of the mean is a
/// defect; a sensor with half of its pixels so gives no picture. Zeroed, erased or garbled storage has far
/// fewer gains that near: random words, for one, only about two in five.
Verdict gains(Bytes table, TableScope /*scope*/) {
  const auto words = wordsOf<std::uint16_t>(table);
  const auto nearUnity = std::count_if(words.begin(), words.end(), [](std::uint16_t g) {
    return g >= kOneQ15 * 2 / 3 && g <= kOneQ15 * 3 / 2;
  });
  if (static_cast<std::size_t>(nearUnity) <= words.size() / 2) return "has too few gains near unity";
  return std::nullopt;
}

/// Erased storage reads offsets beyond the 14-bit scale of the samples that they are taken from. A uniform
/// table is what a uniform shutter gives, so it is left alone.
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

/// The housing's pattern is a few kelvin across the window, far below the ±511 counts that the table holds.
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
  // A thermometer without slope reads one temperature whatever the focal plane does.
  if (slope == 0) return "has no thermometer slope";
  if (origin < kLowestDriftOrigin || origin > kHighestDriftOrigin)
    return "has a drift table origin out of range";
  return std::nullopt;
}

/// The trims are opaque to the SDK, and any value of each may be a sensor's own: only what zeroed or erased
/// storage reads is refused.
Verdict trims(Bytes table, TableScope /*scope*/) {
  if (isConstant(table)) return "is the same everywhere";
  return std::nullopt;
}

/// Codes at their ends leave a pixel beyond the reach of its offset; a sensor with every pixel so gives no
/// picture, and zeroed or erased storage reads just that.
Verdict offsetCodes(Bytes table, TableScope /*scope*/) {
  constexpr int kHighestCode = 15;
  const bool allAtEnds = std::all_of(table.begin(), table.end(), [](std::uint8_t byte) {
    const int low = byte & kHighestCode;
    const int high = byte >> 4;
    return (low == 0 || low == kHighestCode) && (high == 0 || high == kHighestCode);
  });
  if (allAtEnds) return "has every code at an end";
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

/// A digest file holds a short line for the table, and one for each partner in those that an earlier version
/// of this SDK wrote; anything longer is not one.
constexpr std::size_t kLongestDigest = 2048;

/// What an earlier version of this SDK added to the name of a table that it set aside, with no number.
constexpr std::string_view kOlderSetAside = ".damaged";

/// Set-aside copies of one table that are kept.
constexpr int kKeptSetAsides = 4;

std::string sha256Of(Bytes content) {
  char digits[SHA256_DIGEST_STRING_LENGTH];
  SHA256Data(content.data(), content.size(), digits);
  return digits;
}

std::string digestLine(const Path& table, Bytes content) {
  return sha256Of(content) + "  " + table.filename().string() + "\n";
}

std::string digestLines(std::span<const StoredTable> group) {
  std::string lines;
  for (const StoredTable& table : group) lines += digestLine(table.file, table.content.bytes());
  return lines;
}

/// Whether every line of a digest names a table beside `file` that matches it, one of them `file` itself with
/// `content`. A partner named "x" is looked for as "x" with `suffix` added, as set-aside copies are named.
/// Lines for partners are what an earlier version wrote to tie the tables of one calibration together.
bool matchesDigest(const Path& file, Bytes content, std::string_view digest, std::string_view suffix = {}) {
  constexpr std::size_t kDigits = SHA256_DIGEST_STRING_LENGTH - 1;
  bool namesItself = false;
  while (!digest.empty()) {
    const std::size_t end = digest.find('\n');
    if (end == std::string_view::npos || end < kDigits + 3 || digest.substr(kDigits, 2) != "  ") return false;
    const std::string name(digest.substr(kDigits + 2, end - kDigits - 2));
    const std::string_view digits = digest.substr(0, kDigits);
    if (name == file.filename().string()) {
      if (digits != sha256Of(content)) return false;
      namesItself = true;
    } else {
      const std::optional<Data> partner = name.find('/') == std::string::npos
                                              ? files::read(file.parent_path() / (name + std::string(suffix)))
                                              : std::nullopt;
      if (!partner || digits != sha256Of(partner->bytes())) return false;
    }
    digest.remove_prefix(end + 1);
  }
  return namesItself;
}

/// The numbered set-aside copies of a table, oldest first.
std::vector<std::pair<int, Path>> setAsideCopies(const Path& file) {
  const std::string prefix = file.filename().string() + ".damaged.";
  std::vector<std::pair<int, Path>> copies;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string number = name.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
      continue;
    copies.emplace_back(std::stoi(number), entry->path());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

bool isPlainFile(const Path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

/// How much a set-aside copy of `file` may still be worth: 0 when it fails its kind's checks, 1 when it is
/// what erased storage or a stray link leaves, or the camera's own table (`camerasOwn`, which can be read
/// again at any time) or that table damaged, as the digest that went aside with it shows; 2 when it may be
/// a table of the user's whose digest alone was hit.
int worthOf(const Path& file, const Path& copy, TableKind kind, TableScope scope, Bytes camerasOwn) {
  const std::optional<Data> content = files::read(copy, tableSize(kind, scope) + 1);
  if (!content || tableProblem(kind, scope, content->bytes())) return 0;
  if (!isPlainFile(copy) || isConstant(content->bytes())) return 1;
  if (camerasOwn.empty()) return 2;
  if (std::equal(camerasOwn.begin(), camerasOwn.end(), content->bytes().begin(), content->bytes().end()))
    return 1;
  const std::optional<Data> digest = files::read(digestPathOf(copy), kLongestDigest);
  return digest && matchesDigest(file, camerasOwn, digest->text()) ? 1 : 2;
}

/// Drops copies until there is room for one more: the least worth first. Among copies of equal worth the
/// newest goes first, since a table of the user's is set aside by the first damage after its calibration and
/// what follows is the camera's table damaged again; the newest copy has no other privilege.
void makeRoomForASetAside(const Path& file, std::vector<std::pair<int, Path>>& copies, TableKind kind,
                          TableScope scope, Bytes camerasOwn) {
  std::vector<int> worths;
  for (const auto& copy : copies) worths.push_back(worthOf(file, copy.second, kind, scope, camerasOwn));
  while (copies.size() >= static_cast<std::size_t>(kKeptSetAsides)) {
    // The last of the least worth, as the copies run oldest first.
    const auto least = std::min_element(worths.rbegin(), worths.rend());
    const std::size_t doomed = static_cast<std::size_t>(std::distance(least, worths.rend())) - 1;
    if (!files::remove(copies[doomed].second)) return;
    files::remove(digestPathOf(copies[doomed].second));
    copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(doomed));
    worths.erase(worths.begin() + static_cast<std::ptrdiff_t>(doomed));
  }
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
  } else if (const std::optional<Data> digest = files::read(digestPathOf(file), kLongestDigest)) {
    check.hasDigest = true;
    if (!matchesDigest(file, check.content->bytes(), digest->text()))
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

Path tiePathOf(const Path& firstTable) {
  Path tie = firstTable;
  tie += ".group.sha256";
  return tie;
}

bool writeDigests(std::span<const StoredTable> group) {
  const bool tied =
      group.size() < 2 || files::replace(tiePathOf(group.front().file), bytesOf(digestLines(group)));
  return tied && std::all_of(group.begin(), group.end(), [](const StoredTable& table) {
           return writeDigest(table.file, table.content.bytes());
         });
}

bool saveTable(const Path& file, std::span<const std::uint8_t> content) {
  const FolderLock lock(file.parent_path());
  const Path digest = digestPathOf(file);
  return (!files::exists(digest) || files::remove(digest)) && files::replace(file, content) &&
         writeDigest(file, content);
}

bool saveTables(std::span<const StoredTable> group) {
  if (group.empty()) return true;
  const FolderLock lock(group.front().file.parent_path());
  if (group.size() == 1) return saveTable(group.front().file, group.front().content.bytes());
  // The tie goes first and names the new tables: a crash or a failure midway leaves some that match it beside
  // some that do not, which the next start sets aside together, never half a new group beside half an old
  // one.
  return files::replace(tiePathOf(group.front().file), bytesOf(digestLines(group))) &&
         std::all_of(group.begin(), group.end(),
                     [](const StoredTable& table) { return saveTable(table.file, table.content.bytes()); });
}

TieCheck checkTie(std::span<const StoredTable> group) {
  const std::optional<Data> tie = files::read(tiePathOf(group.front().file), kLongestDigest);
  if (!tie) return TieCheck::absent;
  const std::string_view lines = tie->text();
  const auto matching = std::count_if(group.begin(), group.end(), [&](const StoredTable& table) {
    return lines.find(digestLine(table.file, table.content.bytes())) != std::string_view::npos;
  });
  if (matching == 0) return TieCheck::stale;
  return static_cast<std::size_t>(matching) == group.size() ? TieCheck::whole : TieCheck::half;
}

bool takeBackSetAside(std::span<const std::pair<Path, TableKind>> group, TableScope scope) {
  const auto asideOf = [](const Path& file) {
    Path aside = file;
    aside += kOlderSetAside;
    return aside;
  };
  const bool intact = std::all_of(group.begin(), group.end(), [&](const auto& member) {
    const auto& [file, kind] = member;
    const std::optional<Data> content = files::read(asideOf(file), tableSize(kind, scope) + 1);
    const std::optional<Data> digest = files::read(digestPathOf(asideOf(file)), kLongestDigest);
    return isAbsent(file) && content && digest && !tableProblem(kind, scope, content->bytes()) &&
           matchesDigest(file, content->bytes(), digest->text(), kOlderSetAside);
  });
  if (!intact) return false;
  for (const auto& [file, kind] : group) {
    if (!files::move(asideOf(file), file)) return false;
    // The digest is made anew, in the form that this version writes.
    files::remove(digestPathOf(asideOf(file)));
  }
  return true;
}

bool isAbsent(const Path& file) {
  std::error_code error;
  return std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found;
}

std::string setAside(const Path& file, TableKind kind, TableScope scope, Bytes camerasOwn) {
  std::vector<std::pair<int, Path>> copies = setAsideCopies(file);
  // The same damage met again needs no second copy, and takes no room from the others.
  // A link is compared with nothing: what it leads to may change.
  if (const std::optional<Data> content = isPlainFile(file) ? files::read(file) : std::nullopt) {
    for (const auto& [number, copy] : copies) {
      if (isPlainFile(copy) && files::read(copy) == content && files::remove(file)) {
        files::remove(digestPathOf(file));
        return "kept already as " + copy.filename().string();
      }
    }
  }
  // Numbers only grow, so that no copy is ever overwritten.
  Path aside = file;
  aside += ".damaged." + std::to_string(copies.empty() ? 1 : copies.back().first + 1);
  makeRoomForASetAside(file, copies, kind, scope, camerasOwn);
  const Path digest = digestPathOf(file);
  const bool moved = isAbsent(aside) && files::move(file, aside);
  if (moved && !isAbsent(digest)) std::ignore = files::move(digest, digestPathOf(aside));
  return moved ? "set aside as " + aside.filename().string() : "could not be set aside";
}

namespace {

/// How often each folder is held by this thread, so that it is locked once.
thread_local std::map<std::string, int> heldFolders;

}  // namespace

FolderLock::FolderLock(const Path& folder) : folder_(folder.lexically_normal().string()) {
  if (heldFolders[folder_]++ > 0) return;
  // The folder itself holds the lock, so that no file is left in it for the lock's sake.
  descriptor_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) return;
  while (::flock(descriptor_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
}

FolderLock::~FolderLock() {
  if (--heldFolders[folder_] == 0) heldFolders.erase(folder_);
  // Closing lets go of the lock.
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool clearPlaceOf(const Path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
  if (error) return status.type() == std::filesystem::file_type::not_found;
  if (status.type() == std::filesystem::file_type::regular) return true;
  return files::remove(file);
}

}  // namespace talov7::isp
