#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "media/picture.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/platform/sandbox.hpp"

// A save, re-save, rename or delete changes a photo's row and all its files, or nothing: when any file step
// fails, when the process stops before any of them, and when it is killed at any moment.

namespace talov7 {
namespace {

using test::FileFault;
using Completion = KWPhotoLibraryService::Completion;
using Files = std::map<std::string, std::string>;

constexpr auto kWithRemovals = FileFault::Steps::withRemovals;
constexpr std::string_view kHidden = ".talov7-";

KWImageModel photo(double time, const std::string& name = "p.jpg", const std::string& content = "photo") {
  return {Data::copyOf(content), Data::copyOf("original of " + content), name, time};
}

/// A record as it stands: its row as the sqlite3 shell prints it, whether its folder exists, and the files
/// in it, with a thumbnail shown only as being a JPEG.
struct RecordState {
  std::string row;
  bool folder = false;
  Files files;

  bool operator==(const RecordState&) const = default;
};

void PrintTo(const RecordState& state, std::ostream* out) {
  *out << '"' << state.row << "\" folder " << state.folder << " {";
  for (const auto& [name, content] : state.files) *out << ' ' << name << ": " << content;
  *out << " }";
}

RecordState photoState(const std::string& row, const std::string& name, const std::string& content) {
  const std::string stem = name.substr(0, name.size() - 4);
  return {row, true, {{name, content}, {stem + ".png", "original of " + content}, {"thumb_" + name, "JPEG"}}};
}

/// One operation on the photo of a creation time, which `setUp` has prepared, and the photo after it.
struct Operation {
  const char* name;
  std::function<void(const KWPhotoLibraryService&, double time)> setUp;
  /// Nothing for a delete, which reports no result.
  std::function<std::optional<bool>(const KWPhotoLibraryService&, double time)> run;
  std::function<RecordState(const std::string& timeText)> after;
};

bool save(const KWPhotoLibraryService& library, const KWImageModel& model) {
  std::optional<bool> result;
  library.saveImageModel(model, model.data, test::gradientPicture(48, 36), [&](bool done) { result = done; });
  return result.value();
}

const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = {
      {"save", [](const KWPhotoLibraryService&, double) {},
       [](const KWPhotoLibraryService& library, double time) { return save(library, photo(time)); },
       [](const std::string& time) { return photoState("p.jpg|" + time, "p.jpg", "photo"); }},
      {"re-save",
       [](const KWPhotoLibraryService& library, double time) { ASSERT_TRUE(save(library, photo(time))); },
       [](const KWPhotoLibraryService& library, double time) {
         return save(library, photo(time, "p.jpg", "retake"));
       },
       [](const std::string& time) { return photoState("p.jpg|" + time, "p.jpg", "retake"); }},
      {"rename",
       [](const KWPhotoLibraryService& library, double time) { ASSERT_TRUE(save(library, photo(time))); },
       [](const KWPhotoLibraryService& library, double time) -> std::optional<bool> {
         KWImageModel model = photo(time);
         std::optional<bool> result;
         library.renameImageModel(model, "a.jpg", [&](bool done) { result = done; });
         return result.value();
       },
       [](const std::string& time) { return photoState("a.jpg|" + time, "a.jpg", "photo"); }},
      {"delete",
       [](const KWPhotoLibraryService& library, double time) { ASSERT_TRUE(save(library, photo(time))); },
       [](const KWPhotoLibraryService& library, double time) -> std::optional<bool> {
         library.deleteImages({photo(time)});
         return std::nullopt;
       },
       [](const std::string&) { return RecordState(); }},
  };
  return all;
}

/// Saves, re-saves, renames and deletes among a few photos, until the process is killed.
[[noreturn]] void changeAtRandom(const KWPhotoLibraryService& library, unsigned seed) {
  std::minstd_rand random(seed);
  for (int round = 0;; ++round) {
    const double time = 1 + random() % 4;
    const std::string content = "photo " + std::to_string(seed) + "-" + std::to_string(round);
    std::optional<KWImageModel> stored;
    library.getImageModels([&](const std::vector<KWImageModel>& all) {
      for (const KWImageModel& model : all) {
        if (model.create_time == time) stored = model;
      }
    });
    const char* names[] = {"p.jpg", "a.jpg", "b.jpg"};
    switch (stored ? random() % 3 : 0) {
      case 0:
        save(library, photo(time, stored ? *stored->image_name : "p.jpg", content));
        break;
      case 1:
        library.renameImageModel(*stored, names[random() % 3], nullptr);
        break;
      default:
        library.deleteImages({*stored});
    }
  }
}

constexpr int kSavesOfEach = 3;

/// Waits for the word to start, which another process gets at the same moment, then opens the library on a
/// sandbox that has no index yet and saves photos from the time given on. Ends with the number that failed.
[[noreturn]] void createAtOnce(int start, std::istream& words) {
  double time = 0;
  words >> time;
  char byte = 0;
  if (read(start, &byte, 1) != 1) _exit(EXIT_FAILURE);
  const KWPhotoLibraryService library;
  int failed = 0;
  for (int i = 0; i < kSavesOfEach; ++i) failed += !save(library, photo(time + i));
  _exit(failed);
}

/// Hands a child its work: the sandbox, the pipe on which it says that it is ready (or, to create the
/// index, on which it is told to start), and what to do.
constexpr const char* kChildRoot = "TALOV7_LIBRARY_CHILD_ROOT";
constexpr const char* kChildWork = "TALOV7_LIBRARY_CHILD_WORK";

/// In a child, which is a fresh run of this program (see `LibraryCrash::inChild`), does the work before any
/// test would run, and ends the process.
class ChildWork : public testing::Environment {
 public:
  void SetUp() override {
    const char* root = std::getenv(kChildRoot);
    const char* work = std::getenv(kChildWork);
    if (root == nullptr || work == nullptr) return;
    sandbox::setRoot(root);
    std::istringstream words(work);
    int ready = -1;
    std::string kind;
    words >> ready >> kind;
    if (kind == "create") createAtOnce(ready, words);
    // To open the library, and so take back what a stopped process left, stopping at a step of that.
    std::optional<FileFault> openStop;
    if (kind == "open") {
      int step = 0;
      words >> step;
      openStop.emplace(step, kWithRemovals, FileFault::Effect::stop);
    }
    const KWPhotoLibraryService library;
    openStop.reset();
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(EXIT_FAILURE);
    close(ready);
    if (kind == "stop") {
      std::size_t operation = 0;
      int step = 0;
      double time = 0;
      words >> operation >> step >> time;
      const FileFault stop(step, kWithRemovals, FileFault::Effect::stop);
      operations().at(operation).run(library, time);
    } else if (kind == "fork") {
      // Saves a photo, and so holds its lock, then forks a child that lives on after this process ends.
      double time = 0;
      words >> time;
      if (!save(library, photo(time))) _exit(EXIT_FAILURE);
      const pid_t forked = fork();
      if (forked == 0) {
        for (const int standard : {0, 1, 2}) close(standard);  // Nobody waits for its output.
        for (;;) pause();
      }
      if (forked < 0 || !files::replace(sandbox::root() / "forked", bytesOf(std::to_string(forked))))
        _exit(EXIT_FAILURE);
    } else if (kind == "change") {
      unsigned seed = 0;
      words >> seed;
      changeAtRandom(library, seed);
    }
    _exit(0);
  }
};

testing::Environment* const childWork = testing::AddGlobalTestEnvironment(new ChildWork);

/// Without the files that steps leave hidden, which the next open sweeps.
RecordState visible(RecordState state) {
  std::erase_if(state.files, [](const auto& file) { return file.first.starts_with(kHidden); });
  return state;
}

/// A kill loses no written bytes, so the library may live in memory, where flushing costs nothing: the
/// thousands of flushes here then take seconds on any disk. Empty when there is no such place.
Path memorySandbox() {
  std::error_code error;
  if (!std::filesystem::is_directory("/dev/shm", error)) return {};
  std::string folder = "/dev/shm/talov7-library-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {};
  sandbox::setRoot(folder);
  return folder;
}

class LibraryCrash : public testing::Test {
 protected:
  /// With `linkedImages`, Documents/image is a link to a folder outside the sandbox, as a user makes who
  /// moves the photos to another disk.
  explicit LibraryCrash(bool linkedImages = false) : linked(linkedImages) {}
  ~LibraryCrash() override {
    if (linked) files::remove(images);
    if (!memory.empty()) files::remove(memory);
  }

  Path imageFolder() const {
    if (!linked) return documents / "image";
    const Path elsewhere = sandbox::root().string() + " photos";
    files::ensureDirectory(elsewhere);
    std::filesystem::create_directory_symlink(elsewhere, documents / "image");
    return elsewhere;
  }

  RecordState stateOf(double time) const {
    RecordState state = filesOf(formatRow("%g", time));
    state.row = query(formatRow("SELECT * FROM photo_data WHERE create_time = %g", time));
    return state;
  }

  /// The folder's part of a record's state.
  RecordState filesOf(const std::string& folderName) const {
    RecordState state;
    const Path folder = documents / "image" / folderName;
    state.folder = std::filesystem::is_directory(folder);
    if (!state.folder) return state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string content(files::read(entry).value_or(Data()).text());
      const bool thumbnail = entry.path().filename().string().starts_with("thumb_");
      state.files[entry.path().filename()] = thumbnail && content.starts_with("\xFF\xD8") ? "JPEG" : content;
    }
    return state;
  }

  /// What breaks the promise anywhere in the library: a row without all its files under its name (the
  /// original of the photo's own bytes among them), a folder without a row, hidden files, or a change still
  /// recorded as unfinished.
  ///
  /// Files being written whose names begin `staying` may stay in a folder with a row.
  std::vector<std::string> breaches(const std::string& staying = {}) const {
    const auto stays = [&](const Path& file) {
      return !staying.empty() && file.filename().string().starts_with(staying) && file.extension() == ".tmp";
    };
    std::vector<std::string> found;
    std::set<std::string> rowFolders;
    std::istringstream rows(
        query("SELECT CAST(create_time AS INTEGER) || '|' || image_name FROM photo_data; "
              "SELECT 'unfinished|' || folder FROM library_change"));
    for (std::string row; std::getline(rows, row);) {
      const std::string time = row.substr(0, row.find('|'));
      const std::string name = row.substr(row.find('|') + 1);
      if (time == "unfinished") {
        found.push_back("unfinished change in " + name);
        continue;
      }
      rowFolders.insert(time);
      RecordState state = filesOf(time);
      std::erase_if(state.files, [&](const auto& file) { return stays(file.first); });
      const std::string content = state.files.count(name) != 0 ? state.files.at(name) : "";
      if (content.empty() || state.files != photoState("", name, content).files)
        found.push_back("row without its files: " + row);
    }
    std::vector<std::pair<Path, Path>> places = {{documents, ""}};
    if (linked) places.emplace_back(images, "image");
    for (const auto& [place, prefix] : places) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(place)) {
        const Path relative = prefix / entry.path().lexically_relative(place);
        const bool inRecord = rowFolders.count(relative.parent_path().filename()) != 0;
        if (relative.filename().string().starts_with(kHidden) && !(inRecord && stays(relative)))
          found.push_back("left behind: " + relative.string());
        if (relative.parent_path() == "image" && rowFolders.count(relative.filename()) == 0)
          found.push_back("folder without a row: " + relative.string());
      }
    }
    return found;
  }

  /// Renames every process named in the plans and in hidden files so that its name holds that number, also
  /// where the hidden file has the number alone (a file being written).
  void giveNumbersTo(pid_t process) const {
    std::istringstream names(query("SELECT DISTINCT owner FROM library_change"));
    for (std::string name; std::getline(names, name);) {
      const std::string number = name.substr(0, name.find('-'));
      const std::string renamed = std::to_string(process) + name.substr(name.find('-'));
      query("UPDATE library_change SET former = replace(former, '" + name + "', '" + renamed +
            "'), owner = '" + renamed + "', process = " + std::to_string(process) + " WHERE owner = '" +
            name + "'");
      std::vector<Path> hidden;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(documents / "image")) {
        if (entry.path().filename().string().starts_with(std::string(kHidden) + number + "-"))
          hidden.push_back(entry);
      }
      for (const Path& file : hidden) {
        const std::string rest = file.filename().string().substr(kHidden.size() + number.size());
        std::filesystem::rename(file,
                                file.parent_path() / (std::string(kHidden) + std::to_string(process) + rest));
      }
    }
  }

  /// Whether the photo of that time, whatever state it is in, can be saved, renamed and deleted.
  void expectChangeable(double time) const {
    const std::string row = stateOf(time).row;
    KWImageModel model = photo(time, row.empty() ? "p.jpg" : row.substr(0, row.find('|')), "again");
    EXPECT_TRUE(save(library, model));
    std::optional<bool> renamed;
    library.renameImageModel(model, "b.jpg", [&](bool done) { renamed = done; });
    EXPECT_EQ(renamed, true);
    library.deleteImages({model});
    EXPECT_EQ(stateOf(time), RecordState());
    EXPECT_THAT(breaches(), testing::IsEmpty());
  }

  /// Stops each operation in a child at each of its file steps in turn, from the creation time given on,
  /// and opens the library again.
  void expectStopsLeaveTheOldRecordOrTheNew(double time) const {
    for (const Operation& operation : operations()) {
      for (int step = 1;; ++step) {
        SCOPED_TRACE(testing::Message() << operation.name << ", step " << step);
        time += 1;
        operation.setUp(library, time);
        const RecordState before = stateOf(time);
        const int status = stoppedAt(operation, step, time);
        ASSERT_TRUE(status == 0 || status == FileFault::kStopped) << status;
        // The number of the stopped process may be given to another process at once: here to one that runs
        // beside this one and has nothing to do with the library.
        giveNumbersTo(getppid());
        const KWPhotoLibraryService reopened;
        // A file being written names its process by number alone, and while that number runs, the file may
        // be one that a host is writing: in a folder with a row, it stays until then.
        const std::string written = std::string(kHidden) + std::to_string(getppid()) + "-";
        RecordState now = stateOf(time);
        std::erase_if(now.files, [&](const auto& file) {
          return !now.row.empty() && file.first.starts_with(written) && file.first.ends_with(".tmp");
        });
        const RecordState after = operation.after(formatRow("%.1f", time));
        EXPECT_TRUE(now == before || now == after) << testing::PrintToString(now);
        EXPECT_THAT(breaches(written), testing::IsEmpty());
        expectChangeable(time);
        if (status == 0) {
          EXPECT_EQ(now, after);
          break;
        }
      }
    }
  }

  std::string query(const std::string& sql) const {
    std::string output = test::outputOf("sqlite3 " + index.string() + " \"" + sql + "\"").value();
    if (output.ends_with('\n')) output.pop_back();
    return output;
  }

  template <typename... Values>
  static std::string formatRow(const char* format, Values... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
  }

  /// Runs the work (see `ChildWork`) in a child process, once it has opened the library, and answers how it
  /// ended: its exit status, or -1 when killed.
  static int inChild(const std::string& work, const std::function<void(pid_t)>& meanwhile = {}) {
    int ready[2];
    if (pipe(ready) != 0) return -2;
    const pid_t child =
        test::startChild({std::string(kChildRoot) + "=" + sandbox::root().string(),
                          std::string(kChildWork) + "=" + std::to_string(ready[1]) + " " + work},
                         "LibraryCrash.*");
    close(ready[1]);
    char byte = 0;
    const bool started = child > 0 && read(ready[0], &byte, 1) == 1;  // Or the child ended first.
    close(ready[0]);
    if (child <= 0) return -2;
    if (started && meanwhile) meanwhile(child);
    return test::waitForChild(child);
  }

  /// Runs the operation on the photo of that time in a child that stops at the step (see `inChild`).
  static int stoppedAt(const Operation& operation, int step, double time) {
    return inChild(formatRow("stop %zu %d %.17g", static_cast<std::size_t>(&operation - operations().data()),
                             step, time));
  }

  const bool linked;
  const Path memory = memorySandbox();
  const Path documents = sandbox::documents();
  const Path images = imageFolder();  ///< Where the photos' folders are.
  const Path index = documents / "db/photolibrary.sqlite";
  const KWPhotoLibraryService library;
};

class LinkedLibraryCrash : public LibraryCrash {
 protected:
  LinkedLibraryCrash() : LibraryCrash(true) {}
};

TEST_F(LibraryCrash, AFailedFileStepIsReportedAndChangesNothing) {
  double time = 1000;
  for (const Operation& operation : operations()) {
    int failures = 0;
    for (int step = 1;; ++step) {
      SCOPED_TRACE(testing::Message() << operation.name << ", step " << step);
      time += 1;
      operation.setUp(library, time);
      const RecordState before = stateOf(time);
      const FileFault fault(step, kWithRemovals);
      const std::optional<bool> result = operation.run(library, time);
      const bool struck = fault.struck();
      const RecordState now = stateOf(time);
      // A step that fails after the commit only leaves hidden files behind.
      EXPECT_EQ(visible(now), result.value_or(true) ? operation.after(formatRow("%.1f", time)) : before);
      failures += result == false;
      const KWPhotoLibraryService reopened;
      EXPECT_EQ(stateOf(time), visible(now));
      EXPECT_THAT(breaches(), testing::IsEmpty());
      if (!struck) {
        EXPECT_NE(result, false);
        break;
      }
    }
    if (operation.name != std::string("delete")) {
      EXPECT_GE(failures, 3) << operation.name;
    }
  }
}

TEST_F(LibraryCrash, AProcessThatStopsBeforeAnyFileStepLeavesTheOldRecordOrTheNew) {
  expectStopsLeaveTheOldRecordOrTheNew(2000);
}

// The image folder is resolved when the library opens, and a take-back works in the folder it names.
TEST_F(LinkedLibraryCrash, AProcessThatStopsBeforeAnyFileStepLeavesTheOldRecordOrTheNew) {
  expectStopsLeaveTheOldRecordOrTheNew(2000);
}

TEST_F(LibraryCrash, ATakeBackThatFailsOrStopsAtAnyStepIsFinishedByTheNextOpen) {
  double time = 3000;
  // A stopped operation leaves its plan at each step in turn; the open that takes it back then fails, or
  // stops, at each of its own steps in turn.
  for (const Operation& operation : operations()) {
    bool operationDone = false;
    for (int step = 1; !operationDone; ++step) {
      for (const FileFault::Effect effect : {FileFault::Effect::fail, FileFault::Effect::stop}) {
        const bool stops = effect == FileFault::Effect::stop;
        for (int takeBackStep = 1;; ++takeBackStep) {
          SCOPED_TRACE(testing::Message() << operation.name << ", step " << step << ", take-back "
                                          << (stops ? "stops" : "fails") << " at step " << takeBackStep);
          time += 1;
          operation.setUp(library, time);
          const RecordState before = stateOf(time);
          const int status = stoppedAt(operation, step, time);
          ASSERT_TRUE(status == 0 || status == FileFault::kStopped) << status;
          operationDone = status == 0;
          bool struck = false;
          if (stops) {
            const int opened = inChild(formatRow("open %d", takeBackStep));
            ASSERT_TRUE(opened == 0 || opened == FileFault::kStopped) << opened;
            struck = opened == FileFault::kStopped;
          } else {
            const FileFault fault(takeBackStep, kWithRemovals);
            const KWPhotoLibraryService failing;
            struck = fault.struck();
          }
          const KWPhotoLibraryService reopened;
          const RecordState now = stateOf(time);
          EXPECT_TRUE(now == before || now == operation.after(formatRow("%.1f", time)))
              << testing::PrintToString(now);
          EXPECT_THAT(breaches(), testing::IsEmpty());
          if (!struck) break;
        }
      }
    }
  }
}

TEST_F(LibraryCrash, AChildForkedFromAProcessDoesNotKeepItsPlansRunning) {
  ASSERT_EQ(inChild("fork 5"), 0);
  const pid_t forked = std::stoi(std::string(files::read(sandbox::root() / "forked").value().text()));
  const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ending(
      &forked, [](const pid_t* child) { kill(*child, SIGKILL); });
  // A write that the ended process planned, under its name, which its lock file bears.
  const std::vector<std::filesystem::directory_entry> locks(
      std::filesystem::directory_iterator(documents / "db/processes"), {});
  ASSERT_EQ(locks.size(), 1U);
  const std::string owner = locks[0].path().filename();
  query("INSERT INTO library_change VALUES ('image/5', " + owner.substr(0, owner.find('-')) +
        ", 0, 'write', 'x.jpg', '', '" + owner + "')");
  ASSERT_TRUE(files::replace(documents / "image/5/x.jpg", bytesOf(std::string_view("x"))));
  const KWPhotoLibraryService reopened;
  EXPECT_EQ(stateOf(5), photoState("p.jpg|5.0", "p.jpg", "photo"));
  EXPECT_THAT(breaches(), testing::IsEmpty());
}

// A file being written, as files are replaced, is its writer's while the writer holds its lock; then the
// next open sweeps it.
TEST_F(LibraryCrash, AFileBeingWrittenStaysUntilItsWriterLetsGo) {
  ASSERT_TRUE(save(library, photo(7)));
  const Path folder = documents / "image" / "7";
  // Under the number of a process that has ended; one that runs would keep its file, lock or not.
  const pid_t gone = test::endedProcess();
  const Path writing = folder / formatRow("%s%d-0123456789abcdef-0.tmp", kHidden.data(), gone);
  const Path ended = folder / formatRow("%s%d-fedcba9876543210-0.tmp", kHidden.data(), gone);
  for (const Path& file : {writing, ended}) ASSERT_TRUE(files::replace(file, bytesOf(std::string_view("x"))));
  const int writer = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  { const KWPhotoLibraryService reopened; }
  EXPECT_TRUE(files::exists(writing));
  EXPECT_FALSE(files::exists(ended));
  ::close(writer);
  { const KWPhotoLibraryService reopened; }
  EXPECT_FALSE(files::exists(writing));
  EXPECT_EQ(stateOf(7), photoState("p.jpg|7.0", "p.jpg", "photo"));
  EXPECT_THAT(breaches(), testing::IsEmpty());
}

TEST_F(LibraryCrash, ProcessesThatCreateTheIndexAtOnceLoseNoSave) {
  const Path shared = sandbox::root();
  for (int pair = 0; pair < 30; ++pair) {
    SCOPED_TRACE(pair);
    // On a disk, where writing the index's first copy takes long enough for the other process to begin.
    sandbox::setRoot(test::scratchDirectory() / ("pair " + std::to_string(pair)));
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const int first : {1, 1 + kSavesOfEach}) {
      children.push_back(test::startChild(
          {std::string(kChildRoot) + "=" + sandbox::root().string(),
           std::string(kChildWork) + "=" + std::to_string(start[0]) + " create " + std::to_string(first)},
          "LibraryCrash.*"));
    }
    close(start[0]);
    EXPECT_EQ(write(start[1], "go", 2), 2);
    close(start[1]);
    for (const pid_t child : children) EXPECT_EQ(test::waitForChild(child), 0);
    const Path pairDocuments = sandbox::documents();
    EXPECT_EQ(test::outputOf("sqlite3 '" + (pairDocuments / "db/photolibrary.sqlite").string() +
                             "' 'SELECT count(*) FROM photo_data'"),
              "6\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pairDocuments / "image"), {}),
              2 * kSavesOfEach);
  }
  sandbox::setRoot(shared);
}

TEST_F(LibraryCrash, KillsAtRandomMomentsLeaveRowsAndFilesTogether) {
  std::minstd_rand random(7);
  int kills = 0;
  int interrupted = 0;  // Kills that left something for the next open to mend.
  // A few seconds, and at least a few kills on a slow machine.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end || kills < 10) {
    const int status = inChild(formatRow("change %u", static_cast<unsigned>(random())), [&](pid_t child) {
      std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
      kill(child, SIGKILL);
    });
    ASSERT_EQ(status, -1);  // Only the kill ends the child.
    ++kills;
    interrupted += !breaches().empty();
    const KWPhotoLibraryService reopened;
    ASSERT_THAT(breaches(), testing::IsEmpty()) << "after " << kills << " kills";
  }
  RecordProperty("kills", kills);
  RecordProperty("interrupted", interrupted);
}

}  // namespace
}  // namespace talov7
