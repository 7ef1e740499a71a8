#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "talov7/log/message.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// A destination of log messages, registered with `WKLog`.
class KWLogger {
 public:
  virtual ~KWLogger() = default;

  /// Called on the logger's queue, one message at a time.
  virtual void logMessage(const KWLogMessage& message) = 0;

  virtual std::string loggerName() const = 0;

  /// Without a queue the registry makes a serial one, labelled with the logger's name.
  virtual std::optional<Queue> loggerQueue() const { return std::nullopt; }

  /// None at first. Any thread.
  std::shared_ptr<KWLogFormatter> logFormatter() const;
  void setLogFormatter(std::shared_ptr<KWLogFormatter> formatter);

 protected:
  /// The formatter's line, or without a formatter the message's text.
  std::string lineFor(const KWLogMessage& message) const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<KWLogFormatter> formatter_;
};

/// Hands its lines to the file log `KWLog`.
class KWFileLogger : public KWLogger {
 public:
  void logMessage(const KWLogMessage& message) override;
  std::string loggerName() const override { return "KWFileLogger"; }
};

/// Writes to standard error, for hosts to register. A text that no formatter changes is preceded by
/// "<time> <process>[<process id>:<thread id>] ".
class KWTTYLogger : public KWLogger {
 public:
  void logMessage(const KWLogMessage& message) override;
  std::string loggerName() const override { return "PZTTYLogger"; }
};

}  // namespace talov7
#pragma GCC visibility pop
