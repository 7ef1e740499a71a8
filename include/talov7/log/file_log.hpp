#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "talov7/platform/files.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

struct KWLogConfig {
  /// Registers a `KWFileLogger` with the default formatter for every flag, once per process.
  static void setupLogger();
};

/// The rolling file log: `log/Taloworks_<time>.log`, with the time of its start in GMT+8. Every operation
/// may be called from any thread; all but `logMessage` first wait for the lines logged before them.
struct KWLog {
  /// The size from which a file takes no more lines.
  static constexpr std::uint64_t kRollingSize = 20 << 20;

  /// Switches the log on in the folder "log" below the path (or below Documents): sweeps old files and
  /// starts a new one.
  static void enableLogWithDocumentPath(const std::optional<Path>& path);

  /// Switches the log off; every line then only prints a notice on the console.
  static void disbaleLog();

  /// Queues a line for the current file. Up to 30 characters after its first "password" are masked.
  static void logMessage(std::string line);

  /// The log folder with a final slash; nothing before the log was first switched on.
  static std::optional<Path> logDocumentPath();

  /// The current file; nothing while the log is off.
  static std::optional<Path> logFilePath();

  /// Starts the file named after the present second, or appends to it when it exists and is not full.
  static void createNewLogFile();

  /// Sweeps and starts a new file when the offset has reached `kRollingSize`; true when it did.
  static bool maybeRollLogFileDueToSize(std::uint64_t offset);

  /// Deletes empty entries, ".zip" entries and those last written before the day three days ago.
  static void deleteOverDataLog();

  /// Empties the log folder and starts a new file.
  static void deleteAllLog();

  /// When an entry of the log folder was last written; nothing when that cannot be read. A ".zip" entry
  /// is deleted instead.
  static std::optional<std::chrono::system_clock::time_point> getLogTime(const std::string& name);

  /// In bytes; 0 when nothing is there.
  static std::uint64_t sizeAtPath(const Path& path);
};

}  // namespace talov7
#pragma GCC visibility pop
