#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "talov7/log/logger.hpp"
#include "talov7/log/message.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A registered logger with the flags that it takes and the queue that it is called on.
struct KWLoggerNode {
  std::shared_ptr<KWLogger> logger;
  Queue loggerQueue;
  KWLogLevel level;
};

struct KWLoggerInformation {
  std::shared_ptr<KWLogger> logger;
  KWLogLevel level;
};

/// The entry point of all logging and the registry of loggers. Messages and changes of the list take
/// effect in the order of the calls, on the registry's own serial queue. Any thread, also a logger's.
class WKLog {
 public:
  static WKLog& sharedInstance();

  /// Logs the text that `printf` would make; nothing for a null format. Delivery is always queued,
  /// whatever `asynchronous` says.
  [[gnu::format(printf, 9, 10)]] static void log(bool asynchronous, KWLogLevel level, KWLogFlag flag,
                                                 std::int64_t context, const char* file, const char* function,
                                                 std::uint64_t line, const std::any& tag, const char* format,
                                                 ...);

  /// The same for a finished text.
  static void log(bool asynchronous, std::string message, KWLogLevel level, KWLogFlag flag,
                  std::int64_t context, const char* file, const char* function, std::uint64_t line,
                  const std::any& tag);

  /// Registers the logger for the level's flags, unless it is registered with just that level already.
  static void addLogger(std::shared_ptr<KWLogger> logger, KWLogLevel level);

  /// Removes the logger's first registration.
  static void removeLogger(std::shared_ptr<KWLogger> logger);
  static void removeAllLoggers();

  /// Waits for everything submitted before, so other tasks of a logger's queue must not call it.
  static std::vector<KWLoggerInformation> allLoggersWithLevel();

  /// The registrations in their order. Both wait for everything submitted before.
  std::vector<KWLoggerNode> loggers();
  void setLoggers(std::vector<KWLoggerNode> loggers);

  /// Runs the block on the registry's queue: at once when already there, else later.
  void scheduleBlock(Task block);

  /// The same, but waits for the block.
  void performBlock(const Task& block);

  /// Waits for the messages logged so far, but a second at most: they may be held up by a logger whose
  /// queue the caller occupies.
  void flush();

 private:
  WKLog() = default;

  void deliver(const KWLogMessage& message);

  const Queue queue_ = Queue::serial("WKLog");
  std::mutex mutex_;
  std::vector<KWLoggerNode> loggers_;
};

}  // namespace talov7
#pragma GCC visibility pop

/// Logs at error level like `printf`, with the caller's file, function and line.
#define KWLogError(...) KWLogErrorIn(__func__, __VA_ARGS__)

/// The same under the name of `function`, as `KWLogInfoIn`.
#define KWLogErrorIn(function, ...)                                                                          \
  ::talov7::WKLog::log(true, ::talov7::KWLogLevel::error, ::talov7::KWLogFlag::error, 0, __FILE__, function, \
                       __LINE__, {}, __VA_ARGS__)

/// Logs at info level like `printf`, with the caller's file, function and line.
#define KWLogInfo(...) KWLogInfoIn(__func__, __VA_ARGS__)

/// The same under the name of `function`: inside a lambda, whose own name is only "operator()", the function
/// that it belongs to.
#define KWLogInfoIn(function, ...)                                                                         \
  ::talov7::WKLog::log(true, ::talov7::KWLogLevel::info, ::talov7::KWLogFlag::info, 0, __FILE__, function, \
                       __LINE__, {}, __VA_ARGS__)
