#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "harness/harness.hpp"
#include "talov7/platform/sandbox.hpp"

// Queues outlive main(); without this ThreadSanitizer would pause a second for them after every test.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_options() {
  return "halt_on_error=1:atexit_sleep_ms=0:second_deadlock_stack=1";
}

// The drawing libraries are not instrumented, so ThreadSanitizer sees their memcpy calls but not the atomics
// and futexes that order them. Only calls made from inside those libraries are left out.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() {
  return "called_from_lib:libcairo.so\ncalled_from_lib:libpixman-1.so\ncalled_from_lib:libfontconfig.so\n"
         "called_from_lib:libpangocairo-1.0.so\ncalled_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libglib-2.0.so\n";
}

// Fontconfig keeps its configuration for good, behind offsets that LeakSanitizer cannot follow.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" [[gnu::visibility("default")]] const char* __lsan_default_options() {
  return "print_suppressions=0";
}

extern "C" [[gnu::visibility("default")]] const char* __ubsan_default_options() {
  return "print_stacktrace=1";
}

namespace {

/// Keeps the promise of `scratchDirectory`, so that tests run one after another in one process find it empty.
class ScratchSweeper final : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& /*test*/) override {
    talov7::files::remove(std::filesystem::temp_directory_path() / "scratch");
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace talov7;

  std::string folder = std::filesystem::temp_directory_path() / "talov7-test-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("cannot make the test's folder");
    return EXIT_FAILURE;
  }
  for (const char* variable : {"HOME", "TMPDIR"}) setenv(variable, folder.c_str(), 1);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) unsetenv(variable);
  setenv("LC_ALL", "C.UTF-8", 1);
  sandbox::setRoot(Path(folder) / "sandbox");
  test::resetConsole();

  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ScratchSweeper);
  const int result = RUN_ALL_TESTS();
  files::remove(folder);
  return result;
}
