#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "platform/temporaries.hpp"

namespace talov7::test {
namespace {

using namespace std::string_view_literals;

TEST(FileReplace, AFailureOfAnyStepKeepsTheOldFileAndLeavesNothingBehind) {
  const Path folder = scratchDirectory();
  const Path file = folder / "file";
  ASSERT_TRUE(files::replace(file, bytesOf("old"sv)));

  constexpr int kSteps = 4;  // Create, write, flush, rename.
  for (int step = 1; step <= kSteps + 1; ++step) {
    SCOPED_TRACE(step);
    const bool fails = step <= kSteps;
    const FileFault fault(step);
    EXPECT_EQ(files::replace(file, bytesOf("new"sv)), !fails);
    EXPECT_EQ(fault.struck(), fails);
    EXPECT_EQ(files::read(file)->text(), fails ? "old" : "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  }
}

/// The file's names in the folder and below it, sorted.
std::vector<std::string> namesIn(const Path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What an ended process left goes; what a running one still writes stays, as do all other files. A writer
// of an earlier version holds no lock: its temporary stays while its process runs, for a few minutes.
TEST(FileReplace, ASweepTakesOnlyTheTemporariesOfEndedProcesses) {
  const Path folder = scratchDirectory();
  const std::string ended = std::to_string(endedProcess());
  const std::string running = std::to_string(getpid());
  const std::string locked = ".talov7-" + ended + "-0000000000000001-0.tmp";
  const std::string earlier = ".talov7-" + running + "-1.tmp";
  const std::string longAgo = ".talov7-" + running + "-2.tmp";
  for (const std::string& name :
       {".talov7-" + ended + "-1.tmp", "low/.talov7-" + ended + "-00000000deadbeef-3.tmp",
        std::string("low/kt.bin"), std::string(".talov7-1.txt"), locked, earlier, longAgo}) {
    std::filesystem::create_directories((folder / name).parent_path());
    ASSERT_TRUE(files::replace(folder / name, bytesOf("x"sv)));
  }
  std::filesystem::last_write_time(folder / longAgo,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  // Another process's temporary, while it writes it: it holds the lock of the open file.
  const int writer = ::open((folder / locked).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  files::sweepTemporaries(folder);
  std::vector<std::string> staying = {".talov7-1.txt", earlier, locked, "low/kt.bin"};
  std::sort(staying.begin(), staying.end());
  EXPECT_EQ(namesIn(folder), staying);
  ::close(writer);
  files::sweepTemporaries(folder);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".talov7-1.txt", earlier, "low/kt.bin"}));
}

// On a file system that keeps no locks a save goes on unlocked, and a sweep, which cannot tell whose a
// temporary is there, leaves each one.
TEST(FileReplace, WhereLocksAreRefusedSavesGoOnAndASweepTakesNothing) {
  const Path folder = scratchDirectory();
  ASSERT_TRUE(files::replace(folder / ".talov7-4242-00000000deadbeef-1.tmp", bytesOf("left"sv)));
  const LocksRefused refused;
  EXPECT_TRUE(files::replace(folder / "file", bytesOf("new"sv)));
  EXPECT_EQ(files::read(folder / "file")->text(), "new");
  files::sweepTemporaries(folder);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".talov7-4242-00000000deadbeef-1.tmp", "file"}));
}

// A sweep never takes a temporary from under a save in progress, at any moment of it.
TEST(FileReplace, SavesSucceedWhileSweepsRun) {
  const Path folder = scratchDirectory();
  std::atomic<bool> saving = true;
  std::thread sweeper([&] {
    while (saving) files::sweepTemporaries(folder);
  });
  int saved = 0;
  constexpr int kSaves = 500;
  for (int i = 0; i < kSaves; ++i) saved += files::replace(folder / "file", bytesOf(std::to_string(i)));
  saving = false;
  sweeper.join();
  EXPECT_EQ(saved, kSaves);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace talov7::test
