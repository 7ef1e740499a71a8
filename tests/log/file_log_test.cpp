/*
 * Checks the files that KWLog writes: their names, which lines reach them, how passwords are
 * masked, and how files are rolled and swept. The tests switch logging on, log, and then read the
 * files from disk. Where time matters they drive the clock themselves, because file names carry
 * the time to the second.
 */
#include "talov7/log/file_log.hpp"

#include <gmock/gmock.h>

#include <set>
#include <sstream>

#include "harness/harness.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/main_loop.hpp"
#include "talov7/platform/sandbox.hpp"

namespace talov7::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// The set sorts by name, and names carry the time, so the first entry is the older log and the
// last the newer one.
std::set<Path> logFiles() {
  return {fs::directory_iterator(*KWLog::logDocumentPath()), fs::directory_iterator()};
}

std::string textOf(const Path& file) {
  return std::string(files::read(file).value().text());
}

TEST(FileLog, WritesEachLineOnceBetweenSwitchingOnAndOff) {
  Clock::drive();
  KWLogInfo("too early");
  KWLog::enableLogWithDocumentPath(std::nullopt);
  const Path first = *KWLog::logFilePath();
  const std::string second = std::to_string(static_cast<long>(Clock::secondsSince1970()));
  // The shell's date command works out the expected name independently. In a POSIX time zone the
  // sign is reversed, so CST-8 means eight hours ahead of UTC.
  EXPECT_EQ(first,
            sandbox::documents() / "log" /
                outputOf("printf %s $(TZ=CST-8 date -d @" + second + " +Taloworks_%F_%H-%M-%S.log)").value());
  KWLogInfo("one");

  // Without this second the next file would fall into the same second as the first.
  Clock::sleep(1s);
  KWLog::enableLogWithDocumentPath(std::nullopt);
  KWLogInfo("two");
  KWLog::disbaleLog();
  ConsoleCapture console;
  KWLogInfo("three");

  const std::set<Path> all = logFiles();
  ASSERT_EQ(all.size(), 2U);
  // The pattern has to match the whole text, so it also proves that neither "too early" nor "two"
  // got into this file.
  EXPECT_THAT(textOf(first), testing::MatchesRegex("[^\n]* one\n"));
  EXPECT_THAT(textOf(*all.rbegin()), testing::MatchesRegex("[^\n]* two\n"));
  EXPECT_EQ(console.take(), "日志初始化失败,没有提供日志路径\n");
}

TEST(FileLog, MayBeSwitchedOnFromTheQueueOfAnotherLogger) {
  struct HostLogger : KWLogger {
    void logMessage(const KWLogMessage&) override {}
    std::string loggerName() const override { return "host"; }
    std::optional<Queue> loggerQueue() const override { return Queue::main(); }
  };
  Clock::drive();
  WKLog::addLogger(std::make_shared<HostLogger>(), KWLogLevel::all);
  // The first message can reach the host logger only after this task has left the main queue. If
  // switching on waited for that delivery, the two would wait for each other forever.
  Queue::main().async([] {
    KWLogInfo("waits for this task to end");
    KWLog::enableLogWithDocumentPath(std::nullopt);
    KWLogInfo("on");
  });
  MainLoop::runOnce();
  EXPECT_THAT(textOf(*KWLog::logFilePath()), testing::EndsWith(" on\n"));
}

TEST(FileLog, MasksWhatFollowsThePassword) {
  const std::string mask(20, '*');
  const auto repeated = [](const char* text, int count) {
    std::string all;
    while (count-- > 0) all += text;
    return all;
  };
  // Up to 30 characters after the word become 20 stars, however many there were: "=abc" gives 20
  // as well. Characters are counted, not bytes, so of 31 three-byte characters one remains. The
  // word has to end within the first 500 characters: 492 + 8 = 500 is masked, 493 + 8 = 501 is
  // not.
  const std::pair<std::string, std::string> cases[] = {
      {"password" + repeated("x", 30) + "0123456789", "password" + mask + "0123456789"},
      {"my PassWord=abc", "my PassWord" + mask},
      {"ends in password", "ends in password"},
      {"password" + repeated("密", 31), "password" + mask + "密"},
      {repeated("密", 492) + "password1", repeated("密", 492) + "password" + mask},
      {repeated("x", 493) + "password1", repeated("x", 493) + "password1"},
  };
  KWLog::enableLogWithDocumentPath(scratchDirectory());
  std::string expected;
  for (const auto& [line, masked] : cases) {
    KWLog::logMessage(line);
    expected += masked + '\n';
  }
  EXPECT_EQ(textOf(*KWLog::logFilePath()), expected);
}

TEST(FileLog, EightThreadsLoseNothingAndKeepTheirOrderAcrossARollInOneSecond) {
  constexpr int kLines = 300;
  // Leaves 50000 bytes before the limit. The 2400 lines, each with a timestamp and more, need more
  // than that, so the file rolls while the threads are writing.
  constexpr std::size_t kPadding = KWLog::kRollingSize - 50'000;
  Clock::drive();
  ConsoleCapture console;
  KWLog::enableLogWithDocumentPath(std::nullopt);
  // Growing the file this way fills it with zero bytes, which are cut off again before the lines
  // are parsed.
  fs::resize_file(*KWLog::logFilePath(), kPadding);
  inParallel(8, [](int thread) {
    for (int line = 0; line < kLines; ++line) KWLogInfo("|%d %d", thread, line);
  });

  const std::set<Path> all = logFiles();
  ASSERT_EQ(all.size(), 2U);
  EXPECT_LT(KWLog::sizeAtPath(*all.begin()) - KWLog::kRollingSize, 200U);
  EXPECT_THAT(console.take(),
              HasSubstr("UCLog: Rolling log file [" + all.begin()->filename().string() + "]"));
  // Joins the lines of both files in writing order. Reading then skips each line's prefix up to
  // the bar and takes the two numbers behind it.
  std::istringstream lines(textOf(*all.begin()).substr(kPadding) + textOf(*all.rbegin()));
  std::vector<int> next(8);
  for (int thread = 0, line = 0; lines.ignore(1000, '|') >> thread >> line;)
    ASSERT_EQ(line, next.at(thread)++);
  EXPECT_THAT(next, testing::Each(kLines));
}

TEST(FileLog, SweepsOldEmptyAndZippedEntries) {
  const Path folder = scratchDirectory() / "log";
  files::ensureDirectory(folder / "nested");
  const struct {
    const char* name;
    std::string content;
    std::chrono::hours age;
  } entries[] = {{"old.log", "x", 98h},
                 {"kept.log", "x", 71h},
                 {"empty.log", "", 0h},
                 {"a.zip.1", "x", 0h},
                 {"nested/x", "x", 0h}};
  for (const auto& entry : entries) {
    ASSERT_TRUE(files::replace(folder / entry.name, bytesOf(entry.content)));
    fs::last_write_time(folder / entry.name, fs::file_time_type::clock::now() - entry.age);
  }
  KWLog::enableLogWithDocumentPath(scratchDirectory());
  // The current log comes first because its name starts with a capital, which sorts before small
  // letters.
  EXPECT_THAT(logFiles(), ElementsAre(*KWLog::logFilePath(), folder / "kept.log", folder / "nested"));

  KWLogInfo("gone with the rest");
  KWLog::deleteAllLog();
  // Deleting everything still leaves one empty file, so logging can go on.
  EXPECT_THAT(logFiles(), ElementsAre(*KWLog::logFilePath()));
  EXPECT_EQ(textOf(*KWLog::logFilePath()), "");

  EXPECT_EQ(KWLog::getLogTime("missing"), std::nullopt);
  EXPECT_THAT(textOf(*KWLog::logFilePath()), testing::ContainsRegex("ERROR.*getLogTime: .*/log/missing "));
}

}  // namespace
}  // namespace talov7::test
