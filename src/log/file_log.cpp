#include "talov7/log/file_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/immortal.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

constexpr std::string_view kSecretWord = "password";
constexpr std::size_t kSearchedCharacters = 500;
constexpr std::size_t kMaskedCharacters = 30;
constexpr const char* kMask = "********************";
constexpr auto kFileNameZone = 8h;
constexpr auto kKeptFor = 72h;

/// The paths belong to the write queue.
struct State {
  const Queue queue = Queue::serial("KWLog");
  std::optional<Path> logDocumentPath;
  std::optional<Path> logFilePath;
};

State& state() {
  static Immortal<State> instance;
  return *instance;
}

/// Runs `work` on the write queue, behind every line logged so far, also those still in the registry.
template <typename Work>
void afterPendingLines(Work work) {
  if (!state().queue.isCurrent()) WKLog::sharedInstance().flush();
  state().queue.sync([&] { work(state()); });
}

/// The length in bytes of the first `count` characters of UTF-8 text.
std::size_t lengthOfCharacters(std::string_view text, std::size_t count) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && count-- == 0) return i;
  }
  return text.size();
}

void maskPassword(std::string& line) {
  const std::string_view head(line.data(), lengthOfCharacters(line, kSearchedCharacters));
  const auto word = std::search(head.begin(), head.end(), kSecretWord.begin(), kSecretWord.end(),
                                [](char c, char lower) { return c == lower || c == lower - 'a' + 'A'; });
  if (word == head.end()) return;
  const std::size_t secret = static_cast<std::size_t>(word - head.begin()) + kSecretWord.size();
  const std::size_t length = lengthOfCharacters(std::string_view(line).substr(secret), kMaskedCharacters);
  if (length > 0) line.replace(secret, length, kMask);
}

/// Appends the text and gives the file's new size; nothing when it cannot be opened or written.
std::optional<std::uint64_t> append(const Path& file, std::string_view text, int extraFlags) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | extraFlags, 0666);
  if (descriptor < 0) return std::nullopt;
  const off_t end = ::write(descriptor, text.data(), text.size()) < 0 ? -1 : ::lseek(descriptor, 0, SEEK_END);
  ::close(descriptor);
  if (end < 0) return std::nullopt;
  return end;
}

std::string fileNameAt(system_clock::time_point time) {
  const std::time_t stamp = system_clock::to_time_t(time + kFileNameZone);
  std::tm parts{};
  gmtime_r(&stamp, &parts);
  char name[64] = "";
  std::strftime(name, sizeof name, "Taloworks_%Y-%m-%d_%H-%M-%S.log", &parts);
  return name;
}

system_clock::time_point startOfLocalDay(system_clock::time_point time) {
  const std::time_t stamp = system_clock::to_time_t(time);
  std::tm parts{};
  localtime_r(&stamp, &parts);
  parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
  parts.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&parts));
}

std::vector<Path> entriesOf(const std::optional<Path>& folder) {
  std::vector<Path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder.value_or(Path()), error), end; !error && entry != end;
       entry.increment(error)) {
    entries.push_back(entry->path());
  }
  return entries;
}

}  // namespace

void KWLogConfig::setupLogger() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto logger = std::make_shared<KWFileLogger>();
    logger->setLogFormatter(std::make_shared<KWDefaultLogFormatter>());
    WKLog::addLogger(std::move(logger), KWLogLevel::all);
  });
}

void KWLog::enableLogWithDocumentPath(const std::optional<Path>& path) {
  KWLogConfig::setupLogger();
  const Path folder = (path ? *path : sandbox::documents()) / "log/";
  afterPendingLines([&](State& log) {
    files::ensureDirectory(folder);
    log.logDocumentPath = folder;
    log.logFilePath.reset();
    deleteOverDataLog();
    createNewLogFile();
  });
}

void KWLog::disbaleLog() {
  afterPendingLines([](State& log) { log.logFilePath.reset(); });
}

void KWLog::logMessage(std::string line) {
  state().queue.async([line = std::move(line)]() mutable {
    if (!state().logFilePath) {
      console::log("日志初始化失败,没有提供日志路径");
      return;
    }
    maskPassword(line);
    line += '\n';
    if (const auto offset = append(*state().logFilePath, line, 0)) maybeRollLogFileDueToSize(*offset);
  });
}

std::optional<Path> KWLog::logDocumentPath() {
  std::optional<Path> path;
  afterPendingLines([&](const State& log) { path = log.logDocumentPath; });
  return path;
}

std::optional<Path> KWLog::logFilePath() {
  std::optional<Path> path;
  afterPendingLines([&](const State& log) { path = log.logFilePath; });
  return path;
}

void KWLog::createNewLogFile() {
  afterPendingLines([](State& log) {
    if (!log.logDocumentPath) return;
    // A roll within the second in which the full file began takes the next second's name, so that the
    // names still sort in the order of the lines.
    auto time = Clock::wallTime();
    while (sizeAtPath(*log.logDocumentPath / fileNameAt(time)) >= kRollingSize) time += 1s;
    log.logFilePath = *log.logDocumentPath / fileNameAt(time);
    append(*log.logFilePath, "", O_CREAT);
  });
}

bool KWLog::maybeRollLogFileDueToSize(std::uint64_t offset) {
  if (offset < kRollingSize) return false;
  afterPendingLines([&](State& log) {
    console::log("UCLog: Rolling log file [%s] due to size (%" PRIu64 ")...",
                 log.logFilePath.value_or(Path()).filename().c_str(), offset);
    log.logFilePath.reset();
    deleteOverDataLog();
    createNewLogFile();
  });
  return true;
}

void KWLog::deleteOverDataLog() {
  afterPendingLines([](const State& log) {
    const auto cutOff = startOfLocalDay(Clock::wallTime() - kKeptFor);
    for (const Path& entry : entriesOf(log.logDocumentPath)) {
      if (entry == log.logFilePath) continue;
      if (sizeAtPath(entry) == 0 || getLogTime(entry.filename()).value_or(cutOff) < cutOff)
        files::remove(entry);
    }
  });
}

void KWLog::deleteAllLog() {
  afterPendingLines([](State& log) {
    for (const Path& entry : entriesOf(log.logDocumentPath)) files::remove(entry);
    log.logFilePath.reset();
    createNewLogFile();
  });
}

std::optional<system_clock::time_point> KWLog::getLogTime(const std::string& name) {
  const std::optional<Path> folder = logDocumentPath();
  // A name that is a path could make this delete something outside the log folder.
  if (!folder || name.find('/') != std::string::npos) return std::nullopt;
  const Path entry = *folder / name;
  if (name.find(".zip") != std::string::npos) {
    files::remove(entry);
    return std::nullopt;
  }
  struct stat status {};
  if (::stat(entry.c_str(), &status) == 0) return system_clock::from_time_t(status.st_mtime);
  const std::string reason = std::generic_category().message(errno);
  WKLog::log(false, KWLogLevel::info, KWLogFlag::error, 0, __FILE__, __func__, __LINE__, {},
             "getLogTime: %s %s", entry.c_str(), reason.c_str());
  return std::nullopt;
}

std::uint64_t KWLog::sizeAtPath(const Path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_size : 0;
}

}  // namespace talov7
