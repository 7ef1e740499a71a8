/*
 * Drives the photo library service against real files in a sandbox and checks each outcome twice,
 * once in the index as the sqlite3 shell prints it and once in the files below the image and video
 * folders. The fixture opens one service per test and offers helpers that turn a completion into a
 * bool and capture rows and files as one comparable state. Tests that need recovery open a second
 * service on the same sandbox, after file faults, rows planted in library_change, foreign lock
 * files or damage to the index. A collector of log lines shows which operation reported what. One
 * test starts a child process, which an environment object diverts before any test runs, to try
 * the same operations on a read-only mount.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "media/folder_edit.hpp"
#include "media/picture.hpp"
#include "platform/guarded.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/media/photo_library_service.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7 {
namespace {

using testing::ElementsAre;
using testing::Key;
using testing::Pair;
using Completion = KWPhotoLibraryService::Completion;
using Contents = std::map<std::string, std::string>;

Data bytes(std::string_view text) {
  return Data::copyOf(text);
}

// The original's bytes are derived from the content, so "retake" gives "original of retake". A
// test can then tell from a file alone which save wrote it.
KWImageModel photo(const std::string& name, double time, std::string_view content = "photo") {
  return {bytes(content), bytes("original of " + std::string(content)), name, time};
}

/// The result that the operation hands its completion.
bool resultOf(const std::function<void(const Completion&)>& operation) {
  // Collects every call, so a completion called twice fails the size check and one not called at
  // all makes at(0) throw. The lambda refers to this local, so the operation has to call its
  // completion before it returns.
  std::vector<bool> results;
  operation([&](bool success) { results.push_back(success); });
  EXPECT_EQ(results.size(), 1U);
  return results.at(0);
}

class Library : public testing::Test {
 protected:
  // Passes both the photo's bytes and a decoded picture, the form that writes all three files:
  // photo, original and thumbnail.
  bool save(const KWImageModel& model) const {
    return resultOf(
        [&](const Completion& done) { library.saveImageModel(model, model.data, picture, done); });
  }

  // Hands over a still frame but no video bytes. The video file itself is not written by a save,
  // so tests that need one put it into the folder themselves.
  bool save(const KWVideoModel& model) const {
    return resultOf(
        [&](const Completion& done) { library.saveVideoMode(model, bytes("frame"), picture, done); });
  }

  // Takes the model by reference because a successful rename gives it the new name; tests then ask
  // the same model for its paths.
  bool rename(KWImageModel& model, const std::string& name) const {
    return resultOf([&](const Completion& done) { library.renameImageModel(model, name, done); });
  }

  bool rename(KWVideoModel& model, const std::string& name) const {
    return resultOf([&](const Completion& done) { library.renameVideoModel(model, name, done); });
  }

  /// Every file below the folder of Documents with its bytes, and every empty folder.
  Contents contents(const std::string& folder) const {
    // A map sorts by path, which lets the tests list files in a fixed order. For the folder
    // "image", the file image/1/p.jpg has the key "1/p.jpg". A missing folder gives an empty map.
    Contents found;
    if (!files::exists(documents / folder)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(documents / folder)) {
      // A folder with files in it is already shown by their paths. An empty one gets an entry of
      // its own, so a folder left behind after a delete or a failed save makes the comparison
      // fail.
      if (entry.is_directory() && !std::filesystem::is_empty(entry)) continue;
      found[entry.path().lexically_relative(documents / folder)] = files::read(entry).value_or(Data()).text();
    }
    return found;
  }

  /// The rows as the sqlite3 shell lists them, then its verdict on the file.
  std::string rows() const {
    // With no records at all the output is just "ok\n", the integrity verdict. The value() throws
    // when the shell gives no output to read, so a broken call cannot pass for an empty index.
    return test::outputOf("sqlite3 " + index.string() +
                          " 'SELECT * FROM photo_data; SELECT * FROM video_data; PRAGMA integrity_check'")
        .value();
  }

  // Rows of library_change are not part of this, so a plan can be added or dropped while the state
  // compares equal. Tests that care about plans count them separately.
  auto state() const { return std::tuple(rows(), contents("image"), contents("video")); }

  /// Fails each file step of the operation in turn, and then lets it succeed.
  void expectAllOrNothing(int leastSteps, const std::function<bool()>& operation) const {
    // Both sides of the comparison are full states, so a row without its files or files without
    // their row count as a change. The operation must be repeatable, since it runs once per step
    // until it succeeds.
    const auto before = state();
    for (int step = 1;; ++step) {
      // Fails only the file step with this number. An operation of 13 steps fails for 1 to 13;
      // with 14 the fault is not reached, struck() stays false and the operation has to succeed,
      // which ends the loop.
      const test::FileFault fault(step);
      const bool success = operation();
      ASSERT_EQ(success, !fault.struck()) << step;
      if (success) {
        // Success at step n means n - 1 steps were failed before it. With leastSteps 12 the first
        // success may come at 13 at the earliest, which guards against an operation whose steps
        // the fault no longer sees.
        EXPECT_GT(step, leastSteps);
        break;
      }
      ASSERT_EQ(state(), before) << step;
    }
    EXPECT_NE(state(), before);
  }

  // Declared before the index, which is built from it: members are initialised in the order of
  // their declaration.
  const Path documents = sandbox::documents();
  const Path index = documents / "db/photolibrary.sqlite";
  const Image picture = test::gradientPicture(48, 36);
  const KWPhotoLibraryService library;
};

// Saves real encoded images, where most other tests use short texts, so that the original can be
// decoded again and the thumbnail's pixels compared.
TEST_F(Library, APhotoIsSavedWithItsOriginalAndThumbnail) {
  const KWImageModel saved{picture.encodeJpeg(1).value(), picture.encodePng().value(), "p.jpg",
                           1700000000.1234};
  ASSERT_TRUE(save(saved));
  EXPECT_EQ(rows(), "p.jpg|1700000000.1234\nok\n");
  EXPECT_THAT(contents("image"),
              ElementsAre(Pair("1700000000.1234/p.jpg", saved.data.text()), Key("1700000000.1234/p.png"),
                          Key("1700000000.1234/thumb_p.jpg")));

  // Read through a second service, so the record comes from the index and not from anything the
  // first one remembers. Listing gives the name and time but no bytes; images are loaded from
  // their paths on request.
  const auto listed = std::get<KWImageModel>(KWPhotoLibraryService().getAllDatas().at(0));
  EXPECT_TRUE(listed.data.empty());
  EXPECT_EQ(listed.fullPath(), saved.fullPath());
  EXPECT_EQ(listed.originalImage().value().rgba(), picture.rgba());
  const Image thumbnail = listed.thumbImage().value();
  // 48 by 36 shrinks to a third in each direction. Thumbnail pixel (8, 3) therefore covers source
  // columns 24 to 26 and rows 9 to 11, whose centre is (25, 10). The tolerance of 4 leaves room
  // for JPEG loss.
  EXPECT_EQ(thumbnail.size(), (Size{16, 12}));
  EXPECT_NEAR(thumbnail.pixel(8, 3).red, picture.pixel(25, 10).red, 4);
  EXPECT_NEAR(thumbnail.pixel(8, 3).green, picture.pixel(25, 10).green, 4);
}

/// Keeps the log lines that begin with one of the words, as "function: message", while it lives.
class LogLines {
 public:
  // The words are set before the recorder is registered, because messages may reach it from then
  // on and the list of words has no guard of its own.
  explicit LogLines(std::vector<std::string> starts) : recorder_(std::make_shared<Recorder>()) {
    recorder_->starts = std::move(starts);
    WKLog::addLogger(recorder_, KWLogLevel::all);
  }
  // The destructor unregisters the recorder, so a copy that went away would end the recording of
  // the one still in use.
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  ~LogLines() { WKLog::removeLogger(recorder_); }

  // Flushes first, so that lines logged before this call are in the list. The exchange leaves the
  // list empty, and the next call returns only what came later.
  std::vector<std::string> take() {
    WKLog::sharedInstance().flush();
    return recorder_->lines.with([](auto& all) { return std::exchange(all, {}); });
  }

 private:
  // Shared with the log through a shared_ptr. Only the lines are guarded, since the words stay as
  // they are after registration.
  struct Recorder : KWLogger {
    void logMessage(const KWLogMessage& message) override {
      // Compares the message alone, without the function's name, which is put in front only when
      // the line is kept.
      const auto begins = [&](const std::string& start) { return message.message().starts_with(start); };
      if (std::any_of(starts.begin(), starts.end(), begins))
        lines.with([&](auto& all) { all.push_back(message.function() + ": " + message.message()); });
    }
    std::string loggerName() const override { return "test lines"; }
    std::vector<std::string> starts;
    Guarded<std::vector<std::string>> lines;
  };

  std::shared_ptr<Recorder> recorder_;
};

// The lines of a file step name the operation that took it, not the step's helpers or blocks.
TEST_F(Library, FileStepsAreLoggedUnderTheirOperation) {
  LogLines log({"create ", "rename ", "remove "});
  KWImageModel photo1 = photo("p.jpg", 1);
  ASSERT_TRUE(save(photo1));
  ASSERT_TRUE(rename(photo1, "q.jpg"));
  ASSERT_TRUE(save(KWVideoModel{"v.mp4", 2}));
  library.deleteImages({photo1});
  EXPECT_THAT(
      log.take(),
      ElementsAre("saveImageModel: create image done 1", "saveImageModel: create original image done 1",
                  "saveImageModel: create thumb image done 1", "renameImageModel: rename image done 1",
                  "saveVideoMode: create video done 1", "saveVideoMode: create video thumb image done 1",
                  testing::MatchesRegex("deleteImages: remove folder .*/1 done 1")));
}

// What gets written depends on the arguments. No bytes means a row and no file, even with a
// picture given; bytes without a picture mean one file and no thumbnail.
TEST_F(Library, TheShortFormsWriteOneFileOrNone) {
  library.saveImageModel(photo("row.jpg", 1), std::nullopt, picture, nullptr);
  library.saveImageModel(photo("p.jpg", 2), bytes("given"), nullptr);
  library.saveVideoMode({"clip.mp4", 3, 12.5}, bytes("frame"), nullptr);
  // The row prints the time 2 as 2.0, since the column holds a real number, while the folder of
  // the same record is named 2. The two spellings have to be expected separately.
  EXPECT_EQ(rows(), "row.jpg|1.0\np.jpg|2.0\nclip.mp4|3.0|12.5\nok\n");
  EXPECT_THAT(contents("image"), ElementsAre(Pair("2/p.jpg", "given")));
  EXPECT_THAT(contents("video"), ElementsAre(Pair("3/clip.jpg", "frame")));
}

TEST_F(Library, PhotosAndVideosAreListedTogetherByTime) {
  EXPECT_THAT(library.getAllDatas(), testing::IsEmpty());
  // Saved out of order, and with times whose text order differs from their numeric order: as text,
  // "10" would come before "9.5", and c.jpg would be listed ahead of b.mp4.
  ASSERT_TRUE(save(photo("c.jpg", 10)) && save(photo("a.jpg", 1)) && save(KWVideoModel{"b.mp4", 9.5}));
  std::vector<std::string> names;
  for (const auto& record : library.getAllDatas()) {
    names.push_back(
        std::visit([](const auto& model) { return model.fullPath().value().filename(); }, record));
  }
  EXPECT_THAT(names, ElementsAre("a.jpg", "b.mp4", "c.jpg"));
}

TEST_F(Library, DeletingTakesOnlyTheGivenRecordOfAName) {
  // The apostrophe would end a quoted SQL string if the name were pasted into a statement. Two
  // photos share the name and differ in time, while a photo and a video share the time 2, so
  // neither name nor time alone picks the right record.
  ASSERT_TRUE(save(photo("it's.jpg", 1.1)) && save(photo("it's.jpg", 2)) && save(KWVideoModel{"v.mp4", 2}));
  // The empty model has no name and must be passed over without stopping the deletion of the one
  // beside it.
  library.deleteImages({photo("it's.jpg", 1.1), KWImageModel()});
  library.deleteVideos({{"v.mp4", 2}});
  EXPECT_EQ(rows(), "it's.jpg|2.0\nok\n");
  EXPECT_THAT(contents("image"), ElementsAre(Key("2/it's.jpg"), Key("2/it's.png"), Key("2/thumb_it's.jpg")));
  EXPECT_THAT(contents("video"), testing::IsEmpty());
}

TEST_F(Library, NamesThatLeaveTheFolderAreRefused) {
  KWImageModel kept = photo("p.jpg", 1);
  ASSERT_TRUE(save(kept));
  const auto before = state();
  for (const std::string name : {"../1/p.jpg", "/tmp/p.jpg", "a/b.jpg", "..", ".", ""}) {
    // The operations are joined with ||, so the later ones run only when the earlier ones were
    // refused; the expectation holds only if all three refuse the name.
    EXPECT_FALSE(save(photo(name, 2)) || save(KWVideoModel{name, 2}) || rename(kept, name)) << name;
    EXPECT_FALSE(photo(name, 2).thumbFullPath());
  }
  // The explicit length 7 keeps the zero byte and the x. Read as a C string the name would end at
  // "p.jpg" and the save would replace the kept photo, which has the same time.
  EXPECT_FALSE(save(photo(std::string("p.jpg\0x", 7), 1, "other")));
  // NaN equals nothing, itself included, so a record stored under it could not be found again by
  // its time.
  EXPECT_FALSE(save(photo("p.jpg", NAN)));
  EXPECT_EQ(state(), before);

  // Here the old name is the bad one: from folder 2 it leads to the photo in folder 1. The rename
  // must not carry that file away, so the check is on the file and not on the result.
  KWImageModel thief = photo("../1/p.jpg", 2);
  rename(thief, "mine.jpg");
  EXPECT_EQ(contents("image")["1/p.jpg"], "photo");
}

TEST_F(Library, CompanionFilesNeverOverwriteThePhotoOrVideo) {
  KWImageModel model = photo("p.png", 1);
  ASSERT_TRUE(save(model));
  // Each new name is one that a companion of the old name has.
  for (const char* name : {"p.jpg", "thumb_p.jpg", "thumb_p.png", "thumb_p.png", "a.jpg.jpg"}) {
    ASSERT_TRUE(rename(model, name)) << name;
    EXPECT_EQ(files::read(model.fullPath().value()), model.data) << name;
    EXPECT_EQ(files::read(model.originalFullPath().value()), model.originalData) << name;
    EXPECT_TRUE(model.thumbImage()) << name;
  }
  EXPECT_THAT(contents("image"),
              ElementsAre(Key("1/a.jpg.jpg"), Key("1/a.png.png"), Key("1/thumb_a.jpg.jpg")));

  // A .mov keeps its extension in the still's name, giving clip.mov.jpg, whereas clip.mp4 in the
  // other tests gives clip.jpg.
  KWVideoModel video{"clip.mov", 1};
  ASSERT_TRUE(files::ensureDirectory(video.fullPathDocmentPath().value()));
  ASSERT_TRUE(files::replace(video.fullPath().value(), bytes("video").bytes()));
  ASSERT_TRUE(files::replace(documents / "video/1/taken.mp4", bytes("taken").bytes()));
  ASSERT_TRUE(save(video));
  // taken.mp4 exists on disk but has no row. The rename has to notice the file, not just look for
  // a record, and must leave the still and thumbnail under their old names too.
  EXPECT_FALSE(rename(video, "taken.mp4"));
  EXPECT_THAT(contents("video"), ElementsAre(Pair("1/clip.mov", "video"), Pair("1/clip.mov.jpg", "frame"),
                                             Pair("1/taken.mp4", "taken"), Key("1/thumb_clip.mov.jpg")));
}

TEST_F(Library, APhotoIsSavedReplacedAndRenamedWhollyOrNotAtAll) {
  KWImageModel model = photo("p.jpg", 1);
  // The three calls build on each other: a first save, a save over it with the same name and time,
  // and a rename of the result. The faults must be undone both where no file existed before and
  // where an older one has to come back.
  expectAllOrNothing(12, [&] { return save(model); });
  expectAllOrNothing(12, [&] { return save(photo("p.jpg", 1, "retake")); });
  expectAllOrNothing(3, [&] { return rename(model, "a.jpg"); });
  EXPECT_EQ(rows(), "a.jpg|1.0\nok\n");
  // The model still holds the bytes "photo", yet the renamed file holds "retake": a rename moves
  // the files on disk and does not write the model's data.
  EXPECT_THAT(contents("image"), ElementsAre(Pair("1/a.jpg", "retake"), Pair("1/a.png", "original of retake"),
                                             Key("1/thumb_a.jpg")));
}

TEST_F(Library, AVideoIsSavedAndRenamedWhollyOrNotAtAll) {
  KWVideoModel model{"clip.mp4", 1, 5};
  expectAllOrNothing(8, [&] { return save(model); });
  // Put in place only after the save was tested, so the rename has a third file to move along with
  // the still and the thumbnail.
  ASSERT_TRUE(files::replace(model.fullPath().value(), bytes("video").bytes()));
  expectAllOrNothing(3, [&] { return rename(model, "b.mp4"); });
  EXPECT_EQ(rows(), "b.mp4|1.0|5.0\nok\n");
  EXPECT_THAT(contents("video"),
              ElementsAre(Pair("1/b.jpg", "frame"), Pair("1/b.mp4", "video"), Key("1/thumb_b.jpg")));
}

TEST_F(Library, ACopyFromBeforeARenameCannotPartTheRowFromItsFiles) {
  KWImageModel model = photo("p.jpg", 1);
  KWImageModel copy = model;
  ASSERT_TRUE(save(model) && rename(model, "a.jpg"));
  const auto before = state();
  // The copy still says p.jpg while the row says a.jpg. Going by the time alone would find the row
  // and rename it without its files, so the old name has to match as well.
  EXPECT_FALSE(rename(copy, "b.jpg"));
  EXPECT_EQ(state(), before);
}

TEST_F(Library, AFailedCommitTakesTheFilesBackAndKeepsThoseOfADelete) {
  Clock::drive();
  KWImageModel model = photo("p.jpg", 1);
  ASSERT_TRUE(save(model));
  const auto before = state();

  Database reader(index);
  // In SQLite a plain BEGIN takes no lock until the first read. The SELECT makes this connection a
  // reader, and while it stays open the library's own commits fail, after the files were already
  // changed.
  ASSERT_TRUE(reader.executeUpdate("BEGIN") && reader.executeQuery("SELECT * FROM photo_data"));
  EXPECT_FALSE(save(photo("p.jpg", 1, "retake")) || save(photo("q.jpg", 2)) || rename(model, "a.jpg"));
  // The row outlives the failed commit, so the photo's files must too. Removing them before the
  // commit was certain would leave a record without a photo.
  library.deleteImages({model});
  EXPECT_EQ(state(), before);
}

TEST_F(Library, ADamagedPlanIsForgottenWithoutTouchingAnyFile) {
  ASSERT_TRUE(save(photo("p.jpg", 1)));
  const auto before = state();
  // Each plan is wrong in its own way: a folder that holds no records, the image folder itself, an
  // empty file name, a former name that leads to the photo in folder 1, and a kind that does not
  // exist.
  const std::string plans[] = {
      "'db', 0, 0, 'folder', '', ''", "'image', 0, 0, 'folder', '', ''", "'image/1', 0, 0, 'write', '', ''",
      "'image/2', 0, 0, 'rename', 'a.jpg', '../1/p.jpg'", "'image/1', 0, 1, 'unknown', 'p.jpg', ''"};
  for (const std::string& plan : plans) {
    ASSERT_TRUE(test::outputOf(
        "sqlite3 " + index.string() +
        " \"INSERT INTO library_change (folder, process, step, kind, name, former) VALUES (" + plan + ")\""));
  }
  // Opening a service is what works through plans left in the index. The plans have to be gone
  // afterwards, since a plan that stays would block later saves to its folder.
  const KWPhotoLibraryService reopened;
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(files::exists(index));
  EXPECT_EQ(test::outputOf("sqlite3 " + index.string() + " 'SELECT count(*) FROM library_change'"), "0\n");
  EXPECT_TRUE(save(photo("p.jpg", 1, "retake")));
}

TEST_F(Library, AnOpenLeavesFoldersWithoutARowThatTheLibraryDidNotLeave) {
  // A host's video, put into its folder before the record is saved.
  const KWVideoModel video{"clip.mp4", 3, 5};
  ASSERT_TRUE(files::ensureDirectory(video.fullPathDocmentPath().value()) &&
              files::replace(video.fullPath().value(), bytes("video").bytes()));
  ASSERT_TRUE(save(photo("p.jpg", 1)));
  const Contents photos = contents("image");
  // The harms add up: the index is first intact, then emptied, then removed, with a fresh open
  // after each. After the second the photo has no row any more, but its files must survive all
  // three.
  const std::pair<const char*, std::function<bool()>> indexes[] = {
      {"as it is", [] { return true; }},
      {"emptied, as a power cut may leave it", [&] { return files::replace(index, {}); }},
      {"lost", [&] { return files::remove(index); }},
  };
  for (const auto& [name, harm] : indexes) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(harm());
    const KWPhotoLibraryService reopened;
    EXPECT_EQ(contents("image"), photos);
    EXPECT_THAT(contents("video"), ElementsAre(Pair("3/clip.mp4", "video")));
  }
  // With the index lost, saving the record again has to take up the video that is already in the
  // folder and add the still and thumbnail beside it.
  const KWPhotoLibraryService reopened;
  EXPECT_TRUE(resultOf(
      [&](const Completion& done) { reopened.saveVideoMode(video, bytes("frame"), picture, done); }));
  EXPECT_THAT(contents("video"),
              ElementsAre(Pair("3/clip.jpg", "frame"), Pair("3/clip.mp4", "video"), Key("3/thumb_clip.jpg")));
}

TEST_F(Library, APlanIsLeftToItsProcessOnlyWhileThatHoldsItsLock) {
  KWImageModel model = photo("p.jpg", 1);
  ASSERT_TRUE(save(model));
  const auto saved = state();
  LogLines log({"delete "});

  // A re-save by another process that stopped after writing the photo: its plan, and the bytes it kept.
  const std::string running = "1-00000000000000ab";
  const struct {
    const char* what;
    std::string process;
    bool holdsLock;
    bool locksRefused;  ///< The file system keeps no locks, so nobody can tell whether its process ended.
  } owners[] = {
      {"a process that holds its lock", running, true, false},
      {"a process whose lock cannot be judged", running, false, true},
      {"a process that has ended", running, false, false},
      {"a number alone, as plans from before held, now that of a running process", std::to_string(getppid()),
       false, false},
      {"this process's number", std::to_string(getpid()), false, false},
  };
  for (const auto& [what, process, holdsLock, locksRefused] : owners) {
    SCOPED_TRACE(what);
    const std::string backup = ".talov7-" + process + "-1.old";
    // A name goes with its number, a number alone as plans from before held it.
    const bool named = process.find('-') != std::string::npos;
    // No columns are named, so the values must follow the table's order: folder, process, step,
    // kind, name, former and last the process's name. For "1-00000000000000ab" the process column
    // gets 1; without a hyphen, npos makes substr return the whole number and the last column is
    // NULL.
    ASSERT_TRUE(test::outputOf("sqlite3 " + index.string() +
                               " \"INSERT INTO library_change VALUES ('image/1', " +
                               process.substr(0, process.find('-')) + ", 0, 'write', 'p.jpg', '" + backup +
                               "', " + (named ? "'" + process + "'" : "NULL") + ")\""));
    // The stopped re-save as it lies on disk: the old bytes under the backup's name, the new ones
    // under the photo's. Undoing it moves the backup back, which restores the saved state exactly.
    ASSERT_TRUE(files::replace(documents / "image/1" / backup, bytes("photo").bytes()) &&
                files::replace(documents / "image/1/p.jpg", bytes("retake").bytes()));
    ASSERT_TRUE(files::ensureDirectory(documents / "db/processes"));
    // Opening the file takes no lock. flock belongs to the open file and not to the process, so a
    // lock taken through this descriptor also stands against the services in this same process.
    const int lock = ::open((documents / "db/processes" / running).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    if (holdsLock) {
      ASSERT_EQ(flock(lock, LOCK_EX), 0);
    }
    const auto planned = state();
    // Put in force after the test has taken any lock of its own, and before the service opens, so
    // that the service is the one that meets the refusal.
    std::optional<test::LocksRefused> refused;
    if (locksRefused) refused.emplace();
    const KWPhotoLibraryService reopened;
    // While the owner may be alive, its half-done work is neither undone nor built upon: a save, a
    // rename and a delete must all be refused, the last with a single log line.
    if (holdsLock || locksRefused) {
      EXPECT_EQ(state(), planned);
      EXPECT_FALSE(save(photo("p.jpg", 1, "retake")) || rename(model, "a.jpg"));
      library.deleteImages({model});
      EXPECT_EQ(state(), planned);
      EXPECT_THAT(log.take(), ElementsAre(testing::HasSubstr("refused")));
    }
    // Lifts the refusal and then closes the descriptor, which releases the lock. The next service
    // to open can now see that the owner is gone and undoes the plan.
    refused.reset();
    ::close(lock);
    const KWPhotoLibraryService later;
    EXPECT_EQ(state(), saved);
  }
  ASSERT_TRUE(save(photo("p.jpg", 1, "retake")) && rename(model, "a.jpg"));
  library.deleteImages({model});
  EXPECT_EQ(rows(), "ok\n");
  EXPECT_THAT(contents("image"), testing::IsEmpty());
}

// Where the file system keeps no locks, the library goes on without them, and its lock file still marks its
// plans as those of a running process.
TEST_F(Library, SavesRenamesAndDeletesGoOnWhereTheFileSystemKeepsNoLocks) {
  const test::LocksRefused refused;
  KWImageModel model = photo("p.jpg", 1);
  KWVideoModel video{"clip.mp4", 2};
  ASSERT_TRUE(save(model) && save(photo("p.jpg", 1, "retake")) && rename(model, "a.jpg") && save(video));
  EXPECT_THAT(contents("image"), ElementsAre(Pair("1/a.jpg", "retake"), Pair("1/a.png", "original of retake"),
                                             Key("1/thumb_a.jpg")));
  library.deleteImages({model});
  library.deleteVideos({video});
  EXPECT_EQ(rows(), "ok\n");
  EXPECT_THAT(contents("image"), testing::IsEmpty());
  EXPECT_THAT(contents("video"), testing::IsEmpty());
  // The lock file stays after the last change. Its name starts with this process's number and a
  // hyphen, as the process names in the plans do.
  EXPECT_THAT(contents("db/processes"),
              ElementsAre(Key(testing::StartsWith(std::to_string(getpid()) + "-"))));
}

TEST_F(Library, AChangeUnderWayInAnotherStorageOfThisProcessIsLeftToIt) {
  KWImageModel model = photo("p.jpg", 1);
  ASSERT_TRUE(save(model));
  const auto saved = state();
  // The other storage has planned a re-save, and not yet taken its steps.
  Database database(index);
  // Takes an edit apart by hand: record() stores the plan, apply() takes the steps, forget() drops
  // the plan within a transaction and keep() comes last. Stopping after record() gives the library
  // a plan whose owner is this very process.
  FolderEdit edit(documents / "image/1", "re-save");
  edit.write("p.jpg", bytes("retake"), "image");
  ASSERT_TRUE(edit.record(database));
  EXPECT_FALSE(save(photo("p.jpg", 1, "again")) || rename(model, "a.jpg"));
  library.deleteImages({model});
  EXPECT_EQ(state(), saved);

  ASSERT_TRUE(edit.apply() &&
              database.inTransaction([&](Database& db, bool& rollback) { rollback = !edit.forget(db); }));
  edit.keep();
  EXPECT_EQ(contents("image").at("1/p.jpg"), "retake");
  EXPECT_TRUE(save(photo("p.jpg", 1, "again")));
}

TEST_F(Library, NoPlanCostsACommittedRecordAFileOrReachesOutsideTheLibrary) {
  ASSERT_TRUE(save(photo("p.jpg", 1)));
  const Path outside = test::scratchDirectory() / "outside";
  // Files with names that the plans below use, so that a plan followed through the link would find
  // something to move or replace.
  ASSERT_TRUE(files::ensureDirectory(outside / "1") &&
              files::replace(outside / "p.jpg", bytes("x").bytes()) &&
              files::replace(outside / ".talov7-7-1.old", bytes("y").bytes()));
  std::filesystem::create_directory_symlink(outside, documents / "image/link_out");
  // The outside folder needs a listing of its own, because the recursive iterator does not go
  // through links to folders by default and contents() would miss any change there.
  const auto outsideNow = [&] {
    Contents found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
      found[entry.path().lexically_relative(outside)] = files::read(entry).value_or(Data()).text();
    return found;
  };
  const auto before = std::tuple(state(), outsideNow());
  LogLines log({"skip unsound"});

  // Each step kind against the committed record, or in a folder that leads out, by any process column.
  const std::string plans[] = {
      "'image/1', 7, 0, 'folder', '', ''",
      "'image/1', 7, 0, 'remove', '', ''",
      "'image/1', 'abc', 0, 'write', 'p.jpg', ''",
      "'image/1', 7, 0, 'write', 'p.jpg', 'thumb_p.jpg'",
      "'image/1', 7, 0, 'write', 'p.png', '.talov7-8-1.old'",
      "'image/1', NULL, 0, 'rename', 'p.jpg', 'zz.jpg'",
      "'image/link_out', 7, 0, 'folder', '', ''",
      "'image/link_out', 7, 0, 'remove', '', ''",
      "'image/link_out', 'abc', 0, 'write', 'p.jpg', ''",
      "'image/link_out', 7, 0, 'write', 'p.jpg', '.talov7-7-1.old'",
      "'image/link_out', 7, 0, 'rename', 'p.jpg', 'zz.jpg'",
      "'image', 7, 0, 'rename', 'link_out', 'gone'",
  };
  for (const std::string& plan : plans) {
    SCOPED_TRACE(plan);
    ASSERT_TRUE(test::outputOf(
        "sqlite3 " + index.string() +
        " \"INSERT INTO library_change (folder, process, step, kind, name, former) VALUES (" + plan + ")\""));
    const KWPhotoLibraryService reopened;
    EXPECT_EQ(std::tuple(state(), outsideNow()), before);
    EXPECT_EQ(test::outputOf("sqlite3 " + index.string() + " 'SELECT count(*) FROM library_change'"), "0\n");
    // One line for each plan shows that it was skipped on purpose. Taking the lines also empties
    // the list for the next round.
    EXPECT_THAT(log.take(), testing::SizeIs(1));
  }
  EXPECT_TRUE(save(photo("p.jpg", 1, "retake")));
}

TEST_F(Library, NothingIsStoredWithoutAFolderOrAnIndex) {
  // Puts an empty file where the image folder belongs, so no folder can be made below it. The save
  // has to fail without leaving a row.
  ASSERT_TRUE(files::replace(documents / "image", {}));
  EXPECT_FALSE(save(photo("p.jpg", 1)));
  EXPECT_EQ(rows(), "ok\n");

  // Two hundred letters are no SQLite file. The service still opens, but it lists nothing, refuses
  // the save and leaves no still behind.
  ASSERT_TRUE(files::replace(index, bytesOf(std::string(200, 'x'))));
  const KWPhotoLibraryService damaged;
  EXPECT_FALSE(resultOf([&](const Completion& done) {
    damaged.saveVideoMode({"v.mp4", 1}, bytes("frame"), done);
  }));
  EXPECT_THAT(damaged.getAllDatas(), testing::IsEmpty());
  EXPECT_THAT(contents("video"), testing::IsEmpty());
}

// Through a linked folder of lock files, a save would create and delete files outside the sandbox. On a
// sandbox of its own, where this process holds no lock yet.
TEST(LibraryLocks, ALinkedLockFolderIsRefusedAndNothingOutsideChanges) {
  sandbox::setRoot(test::scratchDirectory() / "sandbox with linked locks");
  const Path documents = sandbox::documents();
  const Path outside = test::scratchDirectory() / "locks elsewhere";
  // Named like the lock file of a process that has ended, the kind of file an open might clear
  // away. Reached through the link it lies outside the sandbox and has to stay.
  const std::string stale = std::to_string(test::endedProcess()) + "-00000000000000ab";
  ASSERT_TRUE(files::ensureDirectory(documents / "db") && files::ensureDirectory(outside) &&
              files::replace(outside / stale, bytes("").bytes()) &&
              files::replace(outside / "kept", bytes("x").bytes()));
  std::filesystem::create_directory_symlink(outside, documents / "db/processes");
  const auto outsideNow = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(outside))
      names.insert(entry.path().filename());
    return names;
  };
  const std::set<std::string> before = outsideNow();
  LogLines log({"refused"});

  const KWPhotoLibraryService library;
  // Starts as true, so a completion that is never called fails the test just as a wrong success
  // does.
  bool saved = true;
  library.saveImageModel(photo("p.jpg", 1), bytes("photo"), test::gradientPicture(48, 36),
                         [&](bool done) { saved = done; });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(files::exists(documents / "image/1"));
  EXPECT_EQ(outsideNow(), before);
  EXPECT_THAT(log.take(), ElementsAre(testing::AllOf(testing::HasSubstr("db/processes"),
                                                     testing::HasSubstr("is a link or no folder"))));
}

// A temporary that a killed writer of the settings left goes at the next open, as it would at a stream
// start; one that a running writer of an earlier version may still be writing, without a lock, stays.
TEST_F(Library, AnOpenSweepsTheSettingsTemporariesOfEndedProcesses) {
  const Path preferences = sandbox::preferences();
  const std::string ended = std::to_string(test::endedProcess());
  const std::string running = std::to_string(getpid());
  // Two forms of name for temporaries of a process that has ended, with and without the middle
  // part. Both have to go.
  const std::vector<std::string> left = {".talov7-" + ended + "-0123456789abcdef-0.tmp",
                                         ".talov7-" + ended + "-4.tmp"};
  // The short form with a running process's number stays, and so do the settings themselves, which
  // do not match the pattern at all.
  const std::vector<std::string> staying = {".talov7-" + running + "-5.tmp", "defaults.json"};
  for (const auto& names : {left, staying}) {
    for (const std::string& name : names)
      ASSERT_TRUE(files::replace(preferences / name, bytes("{}").bytes()));
  }
  const KWPhotoLibraryService reopened;
  for (const std::string& name : left) EXPECT_FALSE(files::exists(preferences / name)) << name;
  for (const std::string& name : staying) EXPECT_TRUE(files::exists(preferences / name)) << name;
}

/// In a child on a sandbox made read-only in a mount namespace of its own: refuses a save, a rename, a
/// delete and a setting, and writes the lines that say so to the pipe. Ends with 0, or 77 where no
/// namespace can be had.
constexpr const char* kReadOnlyChild = "TALOV7_READ_ONLY_CHILD";
// Tells the parent to skip the test, apart from 0 for a full run and other values for a failure.
constexpr int kNoNamespace = 77;

// The framework calls SetUp before the first test. Without the variable it returns at once and the
// tests run as usual; in the child it ends the process itself, so no test runs there.
class ReadOnlyChild : public testing::Environment {
 public:
  void SetUp() override {
    const char* work = std::getenv(kReadOnlyChild);
    if (work == nullptr) return;
    std::istringstream words(work);
    std::string root;
    int lines = -1;
    // The work is two words, the sandbox's root and the number of the pipe's descriptor, such as
    // "/tmp/box 5". The root must not contain white space, which would split it.
    words >> root >> lines;
    // The order matters. The new namespace is made private first, so that its mounts do not reach
    // the parent's. The root is then bound onto itself to become a mount of its own, and only a
    // remount makes it read-only, since Linux ignores that flag on the first bind. All this needs
    // privileges a test run may lack.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      _exit(kNoNamespace);
    }
    sandbox::setRoot(root);
    const auto say = [&](const std::string& line) {
      // Writes straight to the descriptor with no buffer, as _exit would not flush one. The extra
      // byte is the line's end, by which the parent splits the text.
      if (write(lines, (line + "\n").data(), line.size() + 1) < 0) _exit(EXIT_FAILURE);
    };
    // Passes on the first line of each console text. With no line end in the text, find gives npos
    // and the whole of it is sent.
    console::setSink([&](std::string_view text) { say(std::string(text.substr(0, text.find('\n')))); });
    {
      LogLines log({"refused", "delete "});
      const KWPhotoLibraryService library;
      // Matches the photo the parent saved before starting this child, so the rename and the
      // delete have a real record to fail on.
      KWImageModel saved = photo("p.jpg", 1);
      library.saveImageModel(photo("q.jpg", 2), bytes("photo"), test::gradientPicture(48, 36), nullptr);
      library.renameImageModel(saved, "a.jpg", nullptr);
      library.deleteImages({saved});
      for (const std::string& line : log.take()) say(line);
    }
    user_defaults::set("unit", 1);
    console::silence();
    _exit(0);
  }
};

// Registered while globals are initialised, before the tests are run. The framework takes
// ownership of the object.
testing::Environment* const readOnlyChild = testing::AddGlobalTestEnvironment(new ReadOnlyChild);

TEST_F(Library, EachOperationRefusedInAReadOnlySandboxSaysWhy) {
  // The photo and the settings folder have to exist beforehand, because the child can create
  // nothing on its read-only mount.
  ASSERT_TRUE(save(photo("p.jpg", 1)) && files::ensureDirectory(sandbox::preferences()));
  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  const pid_t child = test::startChild(
      {std::string(kReadOnlyChild) + "=" + sandbox::root().string() + " " + std::to_string(lines[1])},
      "Library.*");
  // The parent has to give up its own writing end, or read would wait for more after the child has
  // ended.
  close(lines[1]);
  std::string said;
  char buffer[4096];
  // Reads to the end before waiting for the child. A child with more to say than the pipe holds
  // would block in its write, and a parent already waiting would never empty it.
  for (ssize_t count = 0; (count = read(lines[0], buffer, sizeof buffer)) > 0;) said.append(buffer, count);
  close(lines[0]);
  const int status = test::waitForChild(child);
  if (status == kNoNamespace) GTEST_SKIP() << "no mount namespace to make the sandbox read-only";
  ASSERT_EQ(status, 0);
  std::vector<std::string> refused;
  std::istringstream text(said);
  for (std::string line; std::getline(text, line);) {
    if (line.find("refused") != std::string::npos || line.find("not written") != std::string::npos)
      refused.push_back(line);
  }
  const auto because = [](const char* operation, const std::string& what) {
    // The reason may come from the system or from SQLite, depending on whether a file or the index
    // was the first to refuse, so either wording will do.
    return testing::AllOf(
        testing::StartsWith(operation), testing::HasSubstr(what),
        testing::AnyOf(testing::HasSubstr("Read-only file system"), testing::HasSubstr("readonly database")));
  };
  EXPECT_THAT(refused, ElementsAre(because("saveImageModel", "image/2"),
                                   because("renameImageModel", "image/1"), because("deleteImages", "image/1"),
                                   because("setting unit", "Library/Preferences/defaults.json")))
      << said;
}

TEST(LibraryIndex, AnIndexFromAnEarlierVersionIsUpgradedAndKeepsItsRecords) {
  // The schema and a record as earlier versions stored them.
  const std::string records =
      "CREATE TABLE photo_data (image_name TEXT, create_time REAL);"
      " CREATE UNIQUE INDEX photo_data_by_time ON photo_data (create_time);"
      " CREATE TABLE video_data (video_name TEXT, create_time REAL, duration REAL);"
      " CREATE UNIQUE INDEX video_data_by_time ON video_data (create_time);"
      " INSERT INTO photo_data VALUES ('p.jpg', 5); CREATE TABLE version (version TEXT);";
  const struct {
    const char* what;
    std::string schema;
    // Doubles as the sign of a stopped re-save: any value other than "p.jpg" makes the loop set
    // the old bytes aside under the backup's name first.
    const char* photo;  // What p.jpg holds; a stopped re-save left the old bytes in `backup`.
    const char* backup = ".talov7-1-3.old";
  } earlier[] = {
      {"1.0, before changes were planned", records + " INSERT INTO version VALUES ('1.0')", "p.jpg"},
      {"1.1, with a re-save's plan under the number of a process that runs for good",
       records +
           " INSERT INTO version VALUES ('1.1'); CREATE TABLE library_change (folder TEXT, process INTEGER,"
           " step INTEGER, kind TEXT, name TEXT, former TEXT);"
           " INSERT INTO library_change VALUES ('image/5', 1, 0, 'write', 'p.jpg', '.talov7-1-3.old')",
       "retake", ".talov7-1-3.old"},
      {"1.2, with a re-save's plan under the name of a process that has ended, in its process column",
       records +
           " INSERT INTO version VALUES ('1.2'); CREATE TABLE library_change (folder TEXT, process INTEGER,"
           " step INTEGER, kind TEXT, name TEXT, former TEXT);"
           " CREATE INDEX library_change_by_folder ON library_change (folder, process, step);"
           " INSERT INTO library_change VALUES ('image/5', '1-00000000000000ab', 0, 'write', 'p.jpg',"
           " '.talov7-1-00000000000000ab-3.old')",
       "retake", ".talov7-1-00000000000000ab-3.old"},
  };
  int started = 0;
  for (const auto& [what, schema, photo, backup] : earlier) {
    SCOPED_TRACE(what);
    // A root of its own for each case, named 1, 2 and 3, so no index or lock file carries over.
    sandbox::setRoot(test::scratchDirectory() / std::to_string(++started));
    const Path documents = sandbox::documents();
    const Path index = documents / "db/photolibrary.sqlite";
    ASSERT_TRUE(files::ensureDirectory(documents / "db") && files::ensureDirectory(documents / "image/5"));
    ASSERT_TRUE(test::outputOf("sqlite3 '" + index.string() + "' \"" + schema + "\""));
    // Each file holds its own first name as its bytes, so after the rename its contents show where
    // it came from.
    for (const char* name : {"p.jpg", "p.png", "thumb_p.jpg"})
      ASSERT_TRUE(files::replace(documents / "image/5" / name, bytesOf(std::string_view(name))));
    // The std::string makes this a comparison of the text; two bare pointers would be compared by
    // address.
    if (photo != std::string("p.jpg")) {
      ASSERT_TRUE(files::move(documents / "image/5/p.jpg", documents / "image/5" / backup) &&
                  files::replace(documents / "image/5/p.jpg", bytesOf(std::string_view(photo))));
    }

    const KWPhotoLibraryService library;
    KWImageModel model{{}, {}, "p.jpg", 5};
    bool renamed = false;
    // The rename runs on the upgraded index with a model that has no bytes, and it can succeed
    // only if the old plan no longer blocks the folder.
    library.renameImageModel(model, "a.jpg", [&](bool done) { renamed = done; });
    EXPECT_TRUE(renamed);
    // The lines are the renamed record, the version 1.3, no plans left, and the plan table with
    // its index. All cases must end alike, though the first starts without that table and the
    // second without the index.
    EXPECT_EQ(test::outputOf(
                  "sqlite3 '" + index.string() +
                  "' 'SELECT * FROM photo_data; SELECT * FROM version; SELECT count(*) FROM"
                  " library_change; SELECT name FROM sqlite_master WHERE tbl_name = \"library_change\"'"),
              "a.jpg|5.0\n1.3\n0\nlibrary_change\nlibrary_change_by_folder\n");
    // Reads "p.jpg" and not "retake", which proves that the stopped re-save was undone from its
    // backup before the file was renamed.
    EXPECT_EQ(files::read(documents / "image/5/a.jpg")->text(), "p.jpg");
    EXPECT_FALSE(files::exists(documents / "image/5" / backup));
    EXPECT_EQ(files::read(documents / "image/5/a.png")->text(), "p.png");
    EXPECT_EQ(files::read(documents / "image/5/thumb_a.jpg")->text(), "thumb_p.jpg");
  }
}

}  // namespace
}  // namespace talov7
