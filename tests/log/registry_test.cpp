/*
 * Checks how WKLog passes messages to its registered loggers, and how the formatter and the
 * terminal logger turn a message into text. Delivery happens on the logger's queue, so a test asks
 * the registry for its list of loggers, which waits for earlier messages, before it looks at what
 * a Recorder has received.
 */
#include "talov7/log/registry.hpp"

#include <gmock/gmock.h>

#include <cstdlib>

#include "harness/harness.hpp"

namespace talov7::test {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

struct Recorder : KWLogger {
  void logMessage(const KWLogMessage& message) override {
    texts.push_back(message.message());
    queue = Queue::currentLabel();
    // Empties the member before calling, so that a message logged by the reaction does not start
    // it again.
    if (reaction) std::exchange(reaction, nullptr)();
  }
  std::string loggerName() const override { return "recorder"; }

  std::vector<std::string> texts;
  std::string queue;
  Task reaction;
};

void drain() {
  WKLog::allLoggersWithLevel();
}

/// 2024-03-05 01:05:03.007 UTC.
KWLogMessage messageOf(std::string text, KWLogFlag flag = KWLogFlag::info, std::string file = "a.cpp") {
  const KWLogMessage::Timestamp time(1709600703007ms);
  return {std::move(text), KWLogLevel::info, flag, 0, std::move(file), "F", 12, {}, 0, time};
}

TEST(LogMessage, FormatsInLocalTimeWithItsThreadAndQueue) {
  // The sign is reversed in POSIX zones: CST-8 is ahead of UTC, which turns 01:05 into 09:05. The
  // call to tzset makes the C library take up the changed variable.
  setenv("TZ", "CST-8", 1);
  tzset();
  const KWDefaultLogFormatter formatter;
  // A synchronous task runs on the calling thread, so the line names the main thread together with
  // the queue "frames".
  Queue::serial("frames").sync([&] {
    EXPECT_THAT(
        formatter.formatLogMessage(messageOf("100% done")),
        MatchesRegex(
            R"(2024-03-05 09:05:03\.007 \[INFO\] \[thread:main#[0-9]+\] \[queue:frames\] <F:12> 100% done)"));
  });

  const KWDefaultLogFormatter dateless([](auto) { return "-"; });
  // The value 3 combines two flags and so has no name of its own.
  const std::pair<int, const char*> names[] = {
      {1, "ERROR"}, {2, "WARNING"}, {8, "DEBUG"}, {16, "VERBOSE"}, {3, "Unknow"}};
  for (const auto& [flag, name] : names) {
    EXPECT_THAT(dateless.formatLogMessage(messageOf("", static_cast<KWLogFlag>(flag))),
                testing::StartsWith(std::string("- [") + name + "]"));
  }
  // Just the last extension is dropped, and a dot in a folder's name does not count as one.
  EXPECT_EQ(messageOf("", KWLogFlag::info, "/a.b/conf.tar.gz").fileName(), "conf.tar");
  EXPECT_EQ(messageOf("", KWLogFlag::info, "a.b/README").fileName(), "README");
}

TEST(LogRegistry, DeliversOncePerMatchingRegistrationOnTheLoggersOwnQueue) {
  const auto logger = std::make_shared<Recorder>();
  // The second registration at the same level is ignored, but another level counts separately. So
  // flag 1 arrives twice, flags 2 and 4 once through the info level, and 8 and 16 not at all.
  WKLog::addLogger(logger, KWLogLevel::info);
  WKLog::addLogger(logger, KWLogLevel::info);
  WKLog::addLogger(logger, KWLogLevel::error);
  for (const int flag : {1, 2, 4, 8, 16}) {
    WKLog::log(true, KWLogLevel::all, static_cast<KWLogFlag>(flag), 0, "", "", 0, {}, "flag %d", flag);
  }
  // Takes away one registration, the one at info level. The one left at error level does not
  // accept the next message.
  WKLog::removeLogger(logger);
  KWLogInfo("no longer taken");
  ASSERT_EQ(WKLog::allLoggersWithLevel().size(), 1U);
  EXPECT_EQ(WKLog::allLoggersWithLevel()[0].level, KWLogLevel::error);
  EXPECT_THAT(logger->texts, ElementsAre("flag 1", "flag 1", "flag 2", "flag 4"));
  EXPECT_EQ(logger->queue, "recorder");
  WKLog::removeAllLoggers();
  EXPECT_TRUE(WKLog::allLoggersWithLevel().empty());
}

TEST(LogRegistry, ALoggerMayUseTheRegistryFromInside) {
  const auto logger = std::make_shared<Recorder>();
  logger->reaction = [] {
    EXPECT_EQ(WKLog::allLoggersWithLevel().size(), 1U);
    // Removing a logger that was never added is itself logged, and that message reaches the
    // recorder as its second text.
    WKLog::removeLogger(std::make_shared<Recorder>());
  };
  WKLog::addLogger(logger, KWLogLevel::all);
  KWLogInfo("first");
  // The first call waits for "first", whose reaction logs another message; the second call waits
  // for that one.
  drain();
  drain();
  EXPECT_THAT(logger->texts, ElementsAre("first", "KWLog: Request to remove logger which wasn't added"));
}

TEST(TtyLogger, PrefixesOnlyUnformattedTextsAndEndsEachLineOnce) {
  setenv("TZ", "UTC", 1);
  tzset();
  KWTTYLogger logger;
  testing::internal::CaptureStderr();
  // This text already ends its line and must not get a second line break, while "formatted" below
  // needs one added.
  logger.logMessage(messageOf("plain\n"));
  logger.setLogFormatter(std::make_shared<KWDefaultLogFormatter>([](auto) { return "-"; }));
  logger.logMessage(messageOf("formatted"));
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      MatchesRegex(
          "2024-03-05 01:05:03:007 log_tests\\[[0-9]+:[0-9]+\\] plain\n- \\[INFO\\][^\n]* formatted\n"));
}

}  // namespace
}  // namespace talov7::test
