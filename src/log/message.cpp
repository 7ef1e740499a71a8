#include "talov7/log/message.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cinttypes>
#include <ctime>

#include "log/local_time.hpp"
#include "platform/text.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7 {
namespace {

std::string bareName(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.substr(0, name.rfind('.'));
}

std::string currentThreadName() {
  if (MainLoop::isMainThread()) return "main";
  char name[16] = "";
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

const char* levelName(KWLogFlag flag) {
  switch (flag) {
    case KWLogFlag::error:
      return "ERROR";
    case KWLogFlag::warning:
      return "WARNING";
    case KWLogFlag::info:
      return "INFO";
    case KWLogFlag::debug:
      return "DEBUG";
    case KWLogFlag::verbose:
      return "VERBOSE";
  }
  return "Unknow";
}

}  // namespace

std::string localTimeText(KWLogMessage::Timestamp time, char separator) {
  using namespace std::chrono;
  const auto second = floor<seconds>(time);
  const std::time_t stamp = system_clock::to_time_t(second);
  std::tm local{};
  localtime_r(&stamp, &local);
  char text[32] = "";
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return formatText("%s%c%03d", text, separator,
                    static_cast<int>(floor<milliseconds>(time - second).count()));
}

KWLogMessage::KWLogMessage(std::string message, KWLogLevel level, KWLogFlag flag, std::int64_t context,
                           std::string file, std::string function, std::uint64_t line, std::any tag,
                           std::int64_t options, std::optional<Timestamp> timestamp)
    : message_(std::move(message)),
      level_(level),
      flag_(flag),
      context_(context),
      file_(std::move(file)),
      fileName_(bareName(file_)),
      function_(std::move(function)),
      line_(line),
      tag_(std::move(tag)),
      options_(options),
      timestamp_(timestamp.value_or(Clock::wallTime())),
      threadID_(std::to_string(gettid())),
      threadName_(currentThreadName() + '#' + threadID_),
      queueLabel_(Queue::currentLabel()) {}

KWDefaultLogFormatter::KWDefaultLogFormatter(DateFormatter dateFormatter)
    : dateFormatter_(std::move(dateFormatter)) {
  if (!dateFormatter_) dateFormatter_ = [](KWLogMessage::Timestamp time) { return localTimeText(time, '.'); };
}

std::string KWDefaultLogFormatter::formatLogMessage(const KWLogMessage& message) const {
  return formatText("%s [%s] [thread:%s] [queue:%s] <%s:%" PRIu64 "> ",
                    dateFormatter_(message.timestamp()).c_str(), levelName(message.flag()),
                    message.threadName().c_str(), message.queueLabel().c_str(), message.function().c_str(),
                    message.line()) +
         message.message();
}

}  // namespace talov7
