#pragma once

// The calibration tables that are kept in files, what each kind may hold, and the digest kept beside each
// file. Provisioning and the ISP's set-up check them the same way, so one table serves both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "talov7/platform/data.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::isp {

enum class TableKind {
  driftGains,    ///< kt: 1201 Q14 gains, one per tenth of a kelvin of the focal plane.
  driftOffsets,  ///< bt: 1201 signed offsets in 14-bit sample units.
  nucT,          ///< 8192 temperatures in 1/16 K, one per two NUC values.
  gains,         ///< K: a Q15 gain per pixel of the image window.
  offsets,       ///< B: a 14-bit offset per pixel of the image window.
  deadPixels,    ///< A bit per pixel, 1 for good.
  cover,         ///< The housing pattern: a signed deviation per pixel, within ±511.
  tempParams,    ///< The focal-plane thermometer's slope, intercept and the drift tables' origin.
  trims,         ///< The sensor's factory trims, opaque to the SDK.
  offsetCodes,   ///< Two 4-bit sensor offset codes a byte.
};

/// What a table is checked against: the sensor gain and the pixels of the image window.
struct TableScope {
  static constexpr std::size_t kImagePixels = 256 * 192;

  bool gainHigh = false;
  std::size_t pixels = kImagePixels;
};

/// Why the bytes cannot be a table of that kind; nothing when they can. Only for tables of the right size.
using Implausible = std::optional<std::string> (*)(std::span<const std::uint8_t> table, TableScope scope);

struct TableKindInfo {
  TableKind kind;
  std::size_t bytes;         ///< The size of a table that does not follow the image window.
  std::size_t bitsPerPixel;  ///< For one that does, the size is the pixels' bits rounded up to whole bytes.
  Implausible implausible;
};

const TableKindInfo& tableKind(TableKind kind);

/// In bytes; a file of that kind holds exactly this many.
std::size_t tableSize(TableKind kind, TableScope scope);

/// Why a table's bytes cannot be used: wrong size or failing its kind's checks. Nothing when they can.
std::optional<std::string> tableProblem(TableKind kind, TableScope scope,
                                        std::span<const std::uint8_t> table);

/// What a look at a stored table found.
struct TableCheck {
  std::optional<std::string> problem;  ///< Why it cannot be used; nothing when it can.
  bool hasDigest = false;              ///< A digest lies beside it (and matches, unless there is a problem).
  std::optional<Data> content;         ///< The table, when it could be read.

  explicit operator bool() const { return !problem; }
};

/// Reads a stored table and checks that it is a regular file of its kind's size, that it and the partners
/// that its digest names match that digest when one lies beside it, and that its content is plausible.
TableCheck checkStoredTable(TableKind kind, TableScope scope, const Path& file);

/// The digest file beside a table: the table's name with ".sha256" added. One line in the form that
/// `sha256sum -c` checks: 64 lower-case hexadecimal digits, two spaces, the table's file name.
Path digestPathOf(const Path& table);

/// A table and the bytes that are to be stored in it.
struct StoredTable {
  Path file;
  Data content;
};

/// Gives the table a digest that matches these bytes.
[[nodiscard]] bool writeDigest(const Path& table, std::span<const std::uint8_t> content);

/// The file that ties the tables of a group together: the first table's name with ".group.sha256" added. A
/// line for each table, in the form of a digest file. Each table's own digest names it alone, which is the
/// form that earlier versions read.
Path tiePathOf(const Path& firstTable);

/// Gives each table of a group its digest, and the group its tie, with these bytes.
[[nodiscard]] bool writeDigests(std::span<const StoredTable> group);

/// Stores a table and its digest. The old digest goes first: a table caught without one after a crash is
/// merely checked for plausibility, where one with a stale digest would be thrown away.
[[nodiscard]] bool saveTable(const Path& file, std::span<const std::uint8_t> content);

/// Stores tables that are only of use together, as one calibration makes them, and their tie.
[[nodiscard]] bool saveTables(std::span<const StoredTable> group);

/// What the tie of a group says of the tables as they stand.
enum class TieCheck {
  absent,  ///< There is none: saved before ties existed, or by an earlier version.
  whole,   ///< All are the tables that it names.
  stale,   ///< None is: an earlier version, which knows no tie, has saved them all since.
  half,    ///< Some are and some are not: a save stopped midway.
};
TieCheck checkTie(std::span<const StoredTable> group);

/// Puts back tables of a group that an earlier version set aside together (with ".damaged" added to their
/// names, and no number) when none of them is in place and each, and every partner that its digest names,
/// matches the digest that went aside with it. True when they are back, without digests.
bool takeBackSetAside(std::span<const std::pair<Path, TableKind>> group, TableScope scope);

/// Nothing at all stands at the path, not even a broken link.
bool isAbsent(const Path& file);

/// Moves a table that failed its checks, and its digest, aside: ".damaged.<n>" is added to their names, n one
/// more than that of the newest copy, so that no copy is overwritten. A few copies are kept. To make room, a
/// copy that fails the checks of `kind` goes first, then one that erased storage or a link left or that is
/// `camerasOwn` (the camera's table, when there is one to read again) or was before its damage, and a copy
/// that may be the user's only when none of less worth is left; among equals the newest goes first. A table
/// that is the same as a kept copy is removed instead. The remedy's words, for the fault report.
std::string setAside(const Path& file, TableKind kind, TableScope scope,
                     std::span<const std::uint8_t> camerasOwn = {});

/// Holds the tables of one folder for this thread, against other processes and threads, while it lives: a
/// save, or a look that may set a table aside or replace it, is done whole before the next one starts. The
/// same thread may take it again inside. Where the folder cannot be opened or keeps no locks there is nothing
/// to hold, and it goes on without.
class FolderLock {
 public:
  explicit FolderLock(const Path& folder);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  std::string folder_;
  int descriptor_ = -1;
};

/// A table that failed its checks, as the host is told of it.
struct TableFault {
  std::string fileName;
  Path path;
  std::string problem;
  std::string remedy;
};

/// Makes room for a file where something else stands (a folder, a link, a thing that cannot be read).
/// True when nothing is left in the way.
bool clearPlaceOf(const Path& file);

}  // namespace talov7::isp
