#include "talov7/log/logger.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "log/local_time.hpp"
#include "platform/text.hpp"
#include "talov7/log/file_log.hpp"

namespace talov7 {

std::shared_ptr<KWLogFormatter> KWLogger::logFormatter() const {
  std::lock_guard lock(mutex_);
  return formatter_;
}

void KWLogger::setLogFormatter(std::shared_ptr<KWLogFormatter> formatter) {
  std::lock_guard lock(mutex_);
  formatter_.swap(formatter);
}

std::string KWLogger::lineFor(const KWLogMessage& message) const {
  const auto formatter = logFormatter();
  return formatter ? formatter->formatLogMessage(message) : message.message();
}

void KWFileLogger::logMessage(const KWLogMessage& message) {
  KWLog::logMessage(lineFor(message));
}

void KWTTYLogger::logMessage(const KWLogMessage& message) {
  std::string line = lineFor(message);
  if (line == message.message()) {
    const char* process =
        *program_invocation_short_name != '\0' ? program_invocation_short_name : "<UnnamedApp>";
    line.insert(0, formatText("%s %s[%i:%.8s] ", localTimeText(message.timestamp(), ':').c_str(), process,
                              getpid(), message.threadID().c_str()));
  }
  if (!line.ends_with('\n')) line += '\n';
  // Standard error is unbuffered: this is one write, which no other process's output can split.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace talov7
