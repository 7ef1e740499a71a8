#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using namespace std::chrono_literals;

TEST(Files, AFailedReplacementLeavesTheOldFileAndNothingElse) {
  const Path file = scratchDirectory() / "table.bin";
  ASSERT_TRUE(files::replace(file, bytesOf("first"sv)));
  fs::permissions(file, fs::perms::owner_read);
  ASSERT_TRUE(files::replace(file, bytesOf("old"sv)));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read);

  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit fullDisk{10, usual.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &fullDisk);
  const bool replaced = files::replace(file, bytesOf(std::string(100, 'n')));
  setrlimit(RLIMIT_FSIZE, &usual);

  EXPECT_FALSE(replaced);
  EXPECT_FALSE(files::replace(scratchDirectory() / "no/folder", {}));
  EXPECT_EQ(files::read(file)->text(), "old");
  EXPECT_EQ(files::read(file, 2)->text(), "ol");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratchDirectory()), {}), 1);
}

TEST(Files, OnlyRegularFilesAreRead) {
  const Path pipe = scratchDirectory() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const Path& path : {pipe, scratchDirectory(), scratchDirectory() / "missing", Path()}) {
    EXPECT_FALSE(files::read(path)) << path;
  }
}

TEST(Sandbox, LiesInTheDataFolderUnderTheBundleIdentifier) {
  sandbox::setRoot({});
  app::setInfo({.bundleIdentifier = "org.example.host"});
  EXPECT_EQ(sandbox::documents(), Path(std::getenv("HOME")) / ".local/share/org.example.host/Documents");
  setenv("XDG_DATA_HOME", scratchDirectory().c_str(), 1);
  EXPECT_EQ(sandbox::caches(), scratchDirectory() / "org.example.host/Library/Caches");
  EXPECT_TRUE(fs::is_directory(scratchDirectory() / "org.example.host/Library/Caches"));
}

TEST(Bundle, IsFoundFromAnyWorkingDirectoryAndKnowsItsOwnFiles) {
  fs::current_path(scratchDirectory());
  const Path root = bundle::path().value();
  fs::create_directory_symlink(root, "link");
  EXPECT_TRUE(bundle::contains(root / "bin/high/kt.bin"));
  EXPECT_TRUE(bundle::contains("link/anything"));
  EXPECT_FALSE(bundle::contains(root / "../elsewhere"));
  EXPECT_FALSE(bundle::contains(root.string() + "2/file"));
}

TEST(UserDefaults, SurviveInTheFileAndFallBackWhenItIsDamaged) {
  const Dictionary settings = {{"flag", true}, {"count", -7}, {"distance", 0.3F}, {"name", "密 \"x\"\n"}};
  for (const auto& [key, value] : settings) ASSERT_TRUE(user_defaults::set(key, value));
  user_defaults::set("dropped", 1);
  user_defaults::set("dropped", {});
  const std::string saved(files::read(sandbox::preferences() / "defaults.json")->text());

  // A new sandbox stands for a new start of the process.
  int starts = 0;
  const auto restartWith = [&](const std::string& file) {
    sandbox::setRoot(scratchDirectory() / std::to_string(++starts));
    ASSERT_TRUE(files::replace(sandbox::preferences() / "defaults.json", bytesOf(file)));
  };
  restartWith(saved);
  EXPECT_EQ(user_defaults::get("flag"), Value(true));
  EXPECT_EQ(user_defaults::get("count"), Value(-7));
  EXPECT_EQ(static_cast<float>(user_defaults::get("distance").number().value()), 0.3F);
  EXPECT_EQ(user_defaults::get("name"), settings.at("name"));
  EXPECT_TRUE(user_defaults::get("dropped").isNull());

  for (const std::string& damaged :
       {saved.substr(0, saved.size() / 2), std::string("[1]"), std::string(), std::string(5000, '[')}) {
    restartWith(damaged);
    EXPECT_TRUE(user_defaults::get("flag").isNull());
    EXPECT_TRUE(user_defaults::set("flag", false));
  }
}

constexpr const char* kSettingChild = "TALOV7_DEFAULTS_CHILD";
constexpr int kKeysOfEach = 400;

/// In a child (see `startChild`): waits for the word to start, sets keys of its own in the sandbox given and
/// exits with the number of settings that failed.
class SettingChild : public testing::Environment {
 public:
  void SetUp() override {
    const char* work = std::getenv(kSettingChild);
    if (work == nullptr) return;
    std::istringstream words(work);
    std::string root;
    std::string prefix;
    int start = -1;
    words >> root >> prefix >> start;
    sandbox::setRoot(root);
    char byte = 0;
    if (read(start, &byte, 1) != 1) _exit(EXIT_FAILURE);
    int failures = 0;
    for (int i = 0; i < kKeysOfEach; ++i) failures += !user_defaults::set(prefix + std::to_string(i), i);
    // What waits for the other's lock is written as the process ends.
    std::exit(std::min(failures, 100));
  }
};

testing::Environment* const settingChild = testing::AddGlobalTestEnvironment(new SettingChild);

TEST(UserDefaults, TwoProcessesKeepEachOthersKeys) {
  ASSERT_TRUE(user_defaults::set("before", 1));
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (const char* prefix : {"a", "b"}) {
    const std::string work = sandbox::root().string() + " " + prefix + " " + std::to_string(start[0]);
    children.push_back(startChild({std::string(kSettingChild) + "=" + work}, "UserDefaults.*"));
  }
  close(start[0]);
  EXPECT_EQ(write(start[1], "go", 2), 2);
  close(start[1]);
  for (const pid_t child : children) EXPECT_EQ(waitForChild(child), 0);

  const Value stored =
      Value::fromJson(files::read(sandbox::preferences() / "defaults.json").value_or(Data()).text()).value();
  ASSERT_NE(stored.dictionary(), nullptr);
  EXPECT_EQ(stored.dictionary()->size(), 2 * kKeysOfEach + 1);
  for (int i = 0; i < kKeysOfEach; ++i) {
    for (const char* prefix : {"a", "b"})
      EXPECT_EQ(stored[prefix + std::to_string(i)], Value(i)) << prefix << i;
  }
}

TEST(UserDefaults, AFileThatCannotBeReadCostsNoKeyThatTheProcessKnows) {
  ASSERT_TRUE(user_defaults::set("a", 1) && user_defaults::set("b", 2));
  const Path file = sandbox::preferences() / "defaults.json";
  // Something that is there but cannot be read as a file.
  ASSERT_TRUE(files::remove(file));
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  ASSERT_TRUE(user_defaults::set("c", 3));
  const Value stored = Value::fromJson(files::read(file).value_or(Data()).text()).value_or(Value());
  EXPECT_EQ(stored, Value(Dictionary{{"a", 1}, {"b", 2}, {"c", 3}}));
}

// A setting whose write failed stays in memory, and is written with the next one that succeeds, even when the
// file has been read again in between.
TEST(UserDefaults, ASettingThatCannotBeWrittenIsNotLostWithTheNextOne) {
  ASSERT_TRUE(user_defaults::set("kept", 1) && user_defaults::set("dropped", 2));
  const auto failsToWrite = [](const std::string& key, Value value) {
    // The first step makes the lock file, which the setting does without; the second makes the new file.
    const FileFault fault(2);
    return !user_defaults::set(key, std::move(value)) && fault.struck();
  };
  EXPECT_TRUE(failsToWrite("unwritten", 3));
  EXPECT_TRUE(failsToWrite("dropped", {}));
  EXPECT_TRUE(failsToWrite("later", 4));
  EXPECT_EQ(user_defaults::get("unwritten"), Value(3)) << "the file, read again, does not hold it";
  EXPECT_TRUE(user_defaults::get("dropped").isNull());
  ASSERT_TRUE(user_defaults::set("last", 5));
  const Value stored =
      Value::fromJson(files::read(sandbox::preferences() / "defaults.json").value_or(Data()).text()).value();
  EXPECT_EQ(stored, Value(Dictionary{{"kept", 1}, {"unwritten", 3}, {"later", 4}, {"last", 5}}));
}

/// Another process's hold on the settings lock, as a writer that has stopped or hangs keeps it.
constexpr const char* kLockHolder = "TALOV7_DEFAULTS_HOLDER";
/// A process that makes a setting while the lock is held and ends at once.
constexpr const char* kLateSetter = "TALOV7_DEFAULTS_LATE";
/// One that makes it while the lock is held, and ends only well after that.
constexpr const char* kEarlySetter = "TALOV7_DEFAULTS_EARLY";
constexpr auto kSetterBound = 2s;
/// How long the early setter runs on after its setting: longer than the end of a process waits after one.
constexpr auto kRunsOn = 5s;

/// Takes a record lock on the whole file, as every version takes the settings lock; -1 when it cannot.
int lockWhole(const Path& file) {
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (descriptor < 0 || fcntl(descriptor, F_SETLK, &whole) != 0) return -1;
  return descriptor;
}

class LockChild : public testing::Environment {
 public:
  void SetUp() override {
    if (const char* work = std::getenv(kLockHolder)) {
      // Holds the lock until the pipe closes; says so with a byte.
      std::istringstream words(work);
      std::string root;
      int ready = -1;
      int release = -1;
      words >> root >> ready >> release;
      if (lockWhole(Path(root) / "Library/Preferences/defaults.json.lock") < 0) _exit(EXIT_FAILURE);
      char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(EXIT_FAILURE);
      ssize_t count = 0;
      while ((count = read(release, &byte, 1)) > 0) {
      }
      _exit(count == 0 ? 0 : EXIT_FAILURE);
    }
    if (const char* root = std::getenv(kLateSetter)) {
      sandbox::setRoot(root);
      const auto start = std::chrono::steady_clock::now();
      const bool set = user_defaults::set("late", 3);
      const bool quick = std::chrono::steady_clock::now() - start < kSetterBound;
      std::exit(set && quick && user_defaults::get("late") == Value(3) ? 0 : EXIT_FAILURE);
    }
    if (const char* root = std::getenv(kEarlySetter)) {
      sandbox::setRoot(root);
      const bool set = user_defaults::set("early", 4);
      std::this_thread::sleep_for(kRunsOn);
      std::exit(set ? 0 : EXIT_FAILURE);
    }
  }
};

testing::Environment* const lockChild = testing::AddGlobalTestEnvironment(new LockChild);

Value storedIn(const Path& file) {
  return Value::fromJson(files::read(file).value_or(Data()).text()).value_or(Value());
}

// While another process holds the lock, a setting is in memory at once and goes to the file when the lock
// comes free; the process does not wait for it.
TEST(UserDefaults, ASetterDoesNotWaitWhileAnotherProcessHoldsTheLock) {
  ASSERT_TRUE(user_defaults::set("before", 1));
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child keeps the end it reads, and only this process may hold the one it writes.
  ASSERT_TRUE(pipe(release) == 0 && fcntl(release[1], F_SETFD, FD_CLOEXEC) == 0);
  const pid_t holder = startChild({std::string(kLockHolder) + "=" + sandbox::root().string() + " " +
                                   std::to_string(ready[1]) + " " + std::to_string(release[0])},
                                  "UserDefaults.*");
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(user_defaults::set("held", 2));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, kSetterBound);
  RecordProperty("setter_microseconds",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  EXPECT_EQ(user_defaults::get("held"), Value(2));
  const Path file = sandbox::preferences() / "defaults.json";
  EXPECT_EQ(storedIn(file)["held"], Value());

  close(release[1]);
  close(release[0]);
  EXPECT_EQ(waitForChild(holder), 0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (storedIn(file)["held"] != Value(2) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(storedIn(file), Value(Dictionary{{"before", 1}, {"held", 2}}));
}

// A process that ends while another holds the lock waits for it a few seconds at most, and writes then.
TEST(UserDefaults, ASettingMadeWhileTheLockIsHeldIsWrittenWhenTheProcessEnds) {
  const Path file = sandbox::preferences() / "defaults.json";
  const int held = lockWhole(sandbox::preferences() / "defaults.json.lock");
  ASSERT_GE(held, 0);
  const pid_t setter =
      startChild({std::string(kLateSetter) + "=" + sandbox::root().string()}, "UserDefaults.*");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(storedIn(file)["late"], Value());
  close(held);
  EXPECT_EQ(waitForChild(setter), 0);
  EXPECT_EQ(storedIn(file)["late"], Value(3));
}

// The end of a process waits for the lock only a few seconds after its last setting, not after its end: a
// process that has run on longer than that since then ends at once, and says what it could not write.
TEST(UserDefaults, TheEndOfAProcessWaitsForTheLockOnlySoonAfterASetting) {
  const Path file = sandbox::preferences() / "defaults.json";
  const int held = lockWhole(sandbox::preferences() / "defaults.json.lock");
  ASSERT_GE(held, 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t setter =
      startChild({std::string(kEarlySetter) + "=" + sandbox::root().string()}, "UserDefaults.*");
  EXPECT_EQ(waitForChild(setter), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  close(held);
  EXPECT_GE(took, kRunsOn);
  EXPECT_LT(took, kRunsOn + 2s);
  EXPECT_EQ(storedIn(file)["early"], Value());
}

// A setting whose write fails at any step stays in memory, and is written with the next.
TEST(UserDefaults, ASettingThatCouldNotBeWrittenIsKeptAndWrittenLater) {
  ConsoleCapture console;
  Dictionary expected;
  int refused = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    const std::string key = "k" + std::to_string(step);
    expected[key] = step;
    const FileFault fault(step);
    const bool written = user_defaults::set(key, step);
    if (!fault.struck()) break;
    EXPECT_EQ(user_defaults::get(key), Value(step));
    refused += !written;
    if (!written) {
      EXPECT_THAT(console.take(), testing::HasSubstr("setting " + key + " not written to "));
    }
  }
  EXPECT_GE(refused, 3);
  ASSERT_TRUE(user_defaults::set("last", 0));
  expected["last"] = 0;
  EXPECT_EQ(storedIn(sandbox::preferences() / "defaults.json"), Value(expected));
}

TEST(Value, RefusesIntegersThatDoNotExist) {
  EXPECT_EQ(Value(-2.9).integer(), -2);
  for (const Value& value : {Value(NAN), Value(1e19), Value("3"), Value()})
    EXPECT_EQ(value.integer(), std::nullopt);
}

}  // namespace
}  // namespace talov7::test
