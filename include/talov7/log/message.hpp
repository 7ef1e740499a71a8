#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#pragma GCC visibility push(default)
namespace talov7 {

/// What kind of message it is; one bit each.
enum class KWLogFlag : std::uint64_t { error = 1, warning = 2, info = 4, debug = 8, verbose = 16 };

/// A set of flags. The named sets hold their own flag and all graver ones; any other set may be cast.
enum class KWLogLevel : std::uint64_t {
  off = 0,
  error = 1,
  warning = 3,
  info = 7,
  debug = 15,
  verbose = 31,
  all = UINT64_MAX,
};

/// One log text with where and when it was made. Immutable, so any thread may read it.
class KWLogMessage {
 public:
  using Timestamp = std::chrono::system_clock::time_point;

  /// Notes the calling thread and its queue, and the present time unless one is given. `options` is
  /// only kept: the texts are always copied.
  KWLogMessage(std::string message, KWLogLevel level, KWLogFlag flag, std::int64_t context, std::string file,
               std::string function, std::uint64_t line, std::any tag, std::int64_t options,
               std::optional<Timestamp> timestamp);

  const std::string& message() const { return message_; }
  KWLogLevel level() const { return level_; }
  KWLogFlag flag() const { return flag_; }
  std::int64_t context() const { return context_; }
  const std::string& file() const { return file_; }
  /// The last component of `file` without its last extension.
  const std::string& fileName() const { return fileName_; }
  const std::string& function() const { return function_; }
  std::uint64_t line() const { return line_; }
  const std::any& tag() const { return tag_; }
  std::int64_t options() const { return options_; }
  Timestamp timestamp() const { return timestamp_; }
  /// The kernel's number of the thread, in decimal.
  const std::string& threadID() const { return threadID_; }
  /// The thread's name and number, as in "main#4711".
  const std::string& threadName() const { return threadName_; }
  const std::string& queueLabel() const { return queueLabel_; }

 private:
  std::string message_;
  KWLogLevel level_;
  KWLogFlag flag_;
  std::int64_t context_;
  std::string file_;
  std::string fileName_;
  std::string function_;
  std::uint64_t line_;
  std::any tag_;
  std::int64_t options_;
  Timestamp timestamp_;
  std::string threadID_;
  std::string threadName_;
  std::string queueLabel_;
};

/// Turns a message into a line. Called on its logger's queue.
class KWLogFormatter {
 public:
  virtual ~KWLogFormatter() = default;
  virtual std::string formatLogMessage(const KWLogMessage& message) const = 0;
};

/// Makes "<time> [<LEVEL>] [thread:<name>] [queue:<label>] <<function>:<line>> <text>".
class KWDefaultLogFormatter : public KWLogFormatter {
 public:
  using DateFormatter = std::function<std::string(KWLogMessage::Timestamp)>;

  /// Without a date formatter the time is local time, as in "2024-03-05 14:07:09.123".
  explicit KWDefaultLogFormatter(DateFormatter dateFormatter = nullptr);

  std::string formatLogMessage(const KWLogMessage& message) const override;

 private:
  DateFormatter dateFormatter_;
};

}  // namespace talov7
#pragma GCC visibility pop
