#pragma once

// What every test can count on. It runs in a process of its own, with a silenced console (unless
// TALOV7_TEST_VERBOSE is set) and with the sandbox and the home folder inside a temporary folder. A test
// that sleeps, waits or times out starts with `Clock::drive()`.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

#include "talov7/platform/clock.hpp"
#include "talov7/platform/files.hpp"

namespace talov7::test {

using namespace std::chrono_literals;

/// An empty folder beside the sandbox, deleted when the test ends.
Path scratchDirectory();

/// Runs the main loop until `done` holds; false when the time passes first.
[[nodiscard]] bool runUntil(const std::function<bool()>& done, Duration timeout = 60s);

/// In driven time: runs the main loop until it and every queue have nothing left to do at this instant.
void settle();

/// Runs `work` with the indexes 0 to count - 1 on as many threads and the main loop until all are done.
/// Driven time knows these threads, which it would not if they were plain `std::thread`s.
void inParallel(int count, const std::function<void(int index)>& work);

/// What a shell command prints on standard output; nothing when it fails.
std::optional<std::string> outputOf(const std::string& command);

/// Starts a fresh run of this test program with the variables added to its environment, running only the
/// tests that `filter` selects; a child finds its work in those variables before any test runs (in a test
/// environment of its own) and ends there. A forked copy of a test would lack the threads of its parent, and
/// might find their locks held for ever. The child's number, or -1.
pid_t startChild(const std::vector<std::string>& variables, const std::string& filter);

/// Waits for the child to end: its exit status, or -1 when a signal ended it.
int waitForChild(pid_t child);

/// The number of a process that has ended, which names no running process for a while.
pid_t endedProcess();

/// Collects what the SDK prints for as long as it lives.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();

  /// Everything printed since the previous call.
  std::string take();

 private:
  std::mutex mutex_;
  std::string text_;
};

/// Silences the console unless TALOV7_TEST_VERBOSE is set.
void resetConsole();

}  // namespace talov7::test

namespace talov7 {

/// Keeps a failed comparison of two frames to a line.
void PrintTo(const Data& data, std::ostream* out);

}  // namespace talov7
