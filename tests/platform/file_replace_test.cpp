#include <gtest/gtest.h>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"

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

}  // namespace
}  // namespace talov7::test
