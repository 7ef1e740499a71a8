/*
 * Covers the state a host shares with the library: notifications, the list of accessories, the
 * console, and what the device and app report. These are reached through free functions on
 * process-wide state, so the steps within a test build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/harness.hpp"
#include "talov7/platform/accessory.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/notifications.hpp"

namespace talov7::test {
namespace {

TEST(Notifications, AHandlerDroppedDuringAPostIsNotCalled) {
  std::string calls;
  notifications::Subscription second;
  const auto first = notifications::observe("n", [&](const std::any& info) {
    calls += std::any_cast<char>(info);
    // The first post leaves calls at "a2". The second makes it "a2b", longer than one, so the
    // first handler drops the second in the middle of that post, and no further '2' may follow.
    if (calls.size() > 1) second = nullptr;
  });
  second = notifications::observe("n", [&](const std::any&) { calls += '2'; });
  notifications::post("n", 'a');
  notifications::post("other", 'x');
  notifications::post("n", 'b');
  EXPECT_EQ(calls, "a2b");
}

TEST(Accessories, AreAnnouncedOnceAndAfterTheListHasChanged) {
  struct Plug : Accessory {
    std::vector<std::string> protocolStrings() const override { return {}; }
    std::shared_ptr<AccessorySession> makeSession(const std::string&) override { return nullptr; }
  };
  const std::shared_ptr<Accessory> plug = std::make_shared<Plug>();
  std::vector<std::size_t> counts;
  const auto note = [&](const std::any& info) {
    EXPECT_EQ(std::any_cast<std::shared_ptr<Accessory>>(info), plug);
    counts.push_back(accessories::connected().size());
  };
  const auto onConnect = notifications::observe(accessories::kDidConnectNotification, note);
  const auto onDisconnect = notifications::observe(accessories::kDidDisconnectNotification, note);
  // Each call is made twice, but only the one that changes the list is announced. The handler
  // reads the list itself: it must find 1 entry on connecting and 0 on disconnecting.
  for (const auto step :
       {accessories::connect, accessories::connect, accessories::disconnect, accessories::disconnect}) {
    step(plug);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0}));
}

TEST(Console, GoesToTheHostsSinkUntilSilenced) {
  ConsoleCapture capture;
  // Longer than a formatting buffer of a few kilobytes, so a cut would show.
  const std::string longText(5000, 'x');
  console::print("%s", longText.c_str());
  console::log("%d", 7);
  console::silence();
  console::write("dropped");
  EXPECT_EQ(capture.take(), longText + "7\n");
}

TEST(Device, TakesItsLanguageAndScriptFromTheLocale) {
  // The locale names a language and a region but no script; Hant has to be derived from TW.
  setenv("LC_ALL", "zh_TW.UTF-8", 1);
  EXPECT_EQ(device::preferredLanguage(), "zh-Hant-TW");
}

TEST(Device, TheAppsStyleWinsOverTheDesktops) {
  EXPECT_EQ(app::effectiveInterfaceStyle(), InterfaceStyle::light);
  device::setInterfaceStyle(InterfaceStyle::dark);
  EXPECT_EQ(app::effectiveInterfaceStyle(), InterfaceStyle::dark);
  app::setInterfaceStyleOverride(InterfaceStyle::light);
  EXPECT_EQ(app::effectiveInterfaceStyle(), InterfaceStyle::light);
}

TEST(Device, MeasuresTheProcessesOwnUse) {
  const std::int64_t before = device::memoryUsage().value();
  // Filling the block touches its pages, so that they count as memory in use. The bound of 30 MiB
  // for a block of 32 MiB leaves room for other changes in the process.
  const Data block =
      Data::make(32 << 20, [](std::span<std::uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), 1); });
  EXPECT_GE(device::memoryUsage().value() - before, 30 << 20);
  EXPECT_EQ(block.bytes().back(), 1);

  EXPECT_GT(device::cpuUsage().value(), 0);
  Clock::sleep(200ms);
  EXPECT_LT(device::cpuUsage().value(), 20);
}

}  // namespace
}  // namespace talov7::test
