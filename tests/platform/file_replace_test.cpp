#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// What an ended process left goes; what a running one still writes stays, as do all other files.
TEST(FileReplace, ASweepTakesOnlyTheTemporariesOfEndedProcesses) {
  const Path folder = scratchDirectory();
  for (const char* name : {".talov7-4242-1.tmp", "low/.talov7-77-00000000deadbeef-3.tmp", "low/kt.bin",
                           ".talov7-1.txt", "running.tmp"}) {
    std::filesystem::create_directories((folder / name).parent_path());
    ASSERT_TRUE(files::replace(folder / name, bytesOf("x"sv)));
  }
  // Another process's temporary, while it writes it: it holds the lock of the open file.
  std::filesystem::rename(folder / "running.tmp", folder / ".talov7-1-0000000000000001-0.tmp");
  const int writer = ::open((folder / ".talov7-1-0000000000000001-0.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  files::sweepTemporaries(folder);
  EXPECT_EQ(namesIn(folder),
            (std::vector<std::string>{".talov7-1-0000000000000001-0.tmp", ".talov7-1.txt", "low/kt.bin"}));
  ::close(writer);
  files::sweepTemporaries(folder);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".talov7-1.txt", "low/kt.bin"}));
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
