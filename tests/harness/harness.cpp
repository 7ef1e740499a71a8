/*
 * Gives tests their surroundings: a scratch folder, waiting on the main loop, parallel work, child
 * processes and captured console output. A child from startChild still has to be collected with
 * waitForChild, while endedProcess does so itself. The console has one sink for the whole process,
 * which ConsoleCapture takes over and resetConsole sets back.
 */
#include "harness/harness.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "talov7/platform/console.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::test {

Path scratchDirectory() {
  Path directory = std::filesystem::temp_directory_path() / "scratch";
  files::ensureDirectory(directory);
  return directory;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// timeout of zero.
bool runUntil(const std::function<bool()>& done, Duration timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    MainLoop::runFor(1ms);
  }
  return true;
}

void settle() {
  MainLoop::runFor(1ns);
}

void inParallel(int count, const std::function<void(int)>& work) {
  Queue::global().await([&] {
    Group group;
    // Each task copies its index, as the loop variable moves on, but refers to `work`, which has
    // to outlive the tasks.
    for (int index = 0; index < count; ++index) group.async(Queue::global(), [&work, index] { work(index); });
  });
}

std::optional<std::string> outputOf(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char block[4096];
  while (const std::size_t count = std::fread(block, 1, sizeof block, pipe)) output.append(block, count);
  // A command that prints something and then exits with 1 also gives nothing.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

pid_t startChild(const std::vector<std::string>& variables, const std::string& filter) {
  std::vector<std::string> texts = variables;
  for (char** variable = environ; *variable != nullptr; ++variable) texts.emplace_back(*variable);
  std::vector<char*> environment;
  // Pointers are taken once all texts are in place; a growing vector would move the strings and
  // leave the pointers dangling.
  for (std::string& text : texts) environment.push_back(text.data());
  environment.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string onlyThese = "--gtest_filter=" + filter;
  char* arguments[] = {program.data(), onlyThese.data(), nullptr};
  pid_t child = -1;
  return posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) == 0 ? child
                                                                                                    : -1;
}

pid_t endedProcess() {
  const pid_t child = fork();
  // _exit keeps the copy from running the exit handlers it shares with the test.
  if (child == 0) _exit(0);
  waitForChild(child);
  return child;
}

int waitForChild(pid_t child) {
  int status = 0;
  // A signal handled by the waiting process interrupts waitpid without the child having ended, so
  // the wait starts again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ConsoleCapture::ConsoleCapture() {
  console::setSink([this](std::string_view text) {
    std::lock_guard lock(mutex_);
    text_ += text;
  });
}

// The sink holds a pointer to this object, so it is replaced before the members are destroyed.
ConsoleCapture::~ConsoleCapture() {
  resetConsole();
}

std::string ConsoleCapture::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(text_, {});
}

void resetConsole() {
  if (std::getenv("TALOV7_TEST_VERBOSE") != nullptr) {
    console::useStandardOutput();
  } else {
    console::silence();
  }
}

}  // namespace talov7::test

void talov7::PrintTo(const Data& data, std::ostream* out) {
  *out << data.size() << " bytes, hash " << std::hash<std::string_view>()(data.text());
}
