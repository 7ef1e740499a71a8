#include "talov7/log/registry.hpp"

#include <algorithm>
#include <utility>

#include "platform/text.hpp"

namespace talov7 {
namespace {

constexpr std::chrono::seconds kFlushPatience{1};

/// While a logger has a message the registry's queue waits for it, so the logger must not wait in turn.
thread_local bool insideLogger = false;

bool takes(KWLogLevel level, KWLogFlag flag) {
  return (static_cast<std::uint64_t>(level) & static_cast<std::uint64_t>(flag)) != 0;
}

const char* orEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

WKLog& WKLog::sharedInstance() {
  static auto* const registry = new WKLog;
  return *registry;
}

void WKLog::log(bool asynchronous, KWLogLevel level, KWLogFlag flag, std::int64_t context, const char* file,
                const char* function, std::uint64_t line, const std::any& tag, const char* format, ...) {
  if (format == nullptr) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = formatTextV(format, arguments);
  va_end(arguments);
  log(asynchronous, std::move(text), level, flag, context, file, function, line, tag);
}

void WKLog::log(bool /*asynchronous*/, std::string message, KWLogLevel level, KWLogFlag flag,
                std::int64_t context, const char* file, const char* function, std::uint64_t line,
                const std::any& tag) {
  KWLogMessage record(std::move(message), level, flag, context, orEmpty(file), orEmpty(function), line, tag,
                      0, std::nullopt);
  sharedInstance().scheduleBlock([record = std::move(record)] { sharedInstance().deliver(record); });
}

void WKLog::addLogger(std::shared_ptr<KWLogger> logger, KWLogLevel level) {
  if (!logger) return;
  WKLog& self = sharedInstance();
  self.scheduleBlock([&self, logger = std::move(logger), level] {
    Queue queue = logger->loggerQueue().value_or(Queue::serial(logger->loggerName()));
    std::lock_guard lock(self.mutex_);
    for (const KWLoggerNode& node : self.loggers_) {
      if (node.logger != logger) continue;
      if (node.level == level) return;
      // On two queues the logger would be called by both at once.
      queue = node.loggerQueue;
    }
    self.loggers_.push_back({logger, queue, level});
  });
}

void WKLog::removeLogger(std::shared_ptr<KWLogger> logger) {
  WKLog& self = sharedInstance();
  self.scheduleBlock([&self, logger = std::move(logger)] {
    std::unique_lock lock(self.mutex_);
    const auto node = std::find_if(self.loggers_.begin(), self.loggers_.end(),
                                   [&](const KWLoggerNode& candidate) { return candidate.logger == logger; });
    if (node != self.loggers_.end()) {
      self.loggers_.erase(node);
      return;
    }
    lock.unlock();
    log(true, "KWLog: Request to remove logger which wasn't added", KWLogLevel::info, KWLogFlag::info, 0,
        __FILE__, "removeLogger", __LINE__, {});
  });
}

void WKLog::removeAllLoggers() {
  sharedInstance().scheduleBlock([] { sharedInstance().setLoggers({}); });
}

std::vector<KWLoggerInformation> WKLog::allLoggersWithLevel() {
  std::vector<KWLoggerInformation> all;
  for (const KWLoggerNode& node : sharedInstance().loggers()) all.push_back({node.logger, node.level});
  return all;
}

std::vector<KWLoggerNode> WKLog::loggers() {
  std::vector<KWLoggerNode> nodes;
  performBlock([&] {
    std::lock_guard lock(mutex_);
    nodes = loggers_;
  });
  return nodes;
}

void WKLog::setLoggers(std::vector<KWLoggerNode> loggers) {
  std::erase_if(loggers, [](const KWLoggerNode& node) { return !node.logger; });
  performBlock([&] {
    std::lock_guard lock(mutex_);
    loggers_.swap(loggers);
  });
}

void WKLog::scheduleBlock(Task block) {
  if (!block) return;
  if (queue_.isCurrent()) {
    block();
  } else {
    queue_.async(std::move(block));
  }
}

void WKLog::performBlock(const Task& block) {
  if (!block) return;
  if (insideLogger) {
    block();
  } else {
    // A logger ahead of the block may need the main queue.
    queue_.await(block);
  }
}

void WKLog::flush() {
  if (insideLogger || queue_.isCurrent()) return;
  const auto delivered = std::make_shared<Semaphore>();
  queue_.async([delivered] { delivered->signal(); });
  Queue::global().await([&] { delivered->waitFor(kFlushPatience); });
}

void WKLog::deliver(const KWLogMessage& message) {
  const std::vector<KWLoggerNode> nodes = loggers();
  Group delivered;
  for (const KWLoggerNode& node : nodes) {
    if (!takes(node.level, message.flag())) continue;
    delivered.async(node.loggerQueue, [&] {
      const bool wasInside = std::exchange(insideLogger, true);
      node.logger->logMessage(message);
      insideLogger = wasInside;
    });
  }
  delivered.wait();
}

}  // namespace talov7
