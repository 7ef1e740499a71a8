#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "harness/harness.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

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

TEST(Value, RefusesIntegersThatDoNotExist) {
  EXPECT_EQ(Value(-2.9).integer(), -2);
  for (const Value& value : {Value(NAN), Value(1e19), Value("3"), Value()})
    EXPECT_EQ(value.integer(), std::nullopt);
}

}  // namespace
}  // namespace talov7::test
