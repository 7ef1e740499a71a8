/*
 * Runs the record stores against a real SQLite file and judges the result mostly through the
 * sqlite3 shell, so that a store's writing is not checked by its own reading. The fixture holds
 * just the path; opening a store there creates or upgrades the file, unless a test has first put
 * an older or damaged one in place. Photo and video stores share that one file. A row replaces an
 * earlier one with the same create_time, so the times chosen in the tests decide how many rows
 * remain.
 */
#include "talov7/media/storage.hpp"

#include <gmock/gmock.h>

#include "harness/file_fault.hpp"
#include "harness/harness.hpp"
#include "talov7/media/record_storage.hpp"

namespace talov7 {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class Storage : public testing::Test {
 protected:
  /// What the sqlite3 shell answers.
  std::string sql(const std::string& statements) const {
    // The statements stand inside double quotes on a shell command line, so they may use only
    // single quotes themselves.
    return test::outputOf("sqlite3 " + path.string() + " \"" + statements + "\"").value_or("failed");
  }

  static bool save(const KWDefaultStorage& storage, const std::vector<Dictionary>& rows,
                   std::string_view table = "photo_data") {
    // Stays empty until the completion runs, so value() throws if a save returns without having
    // reported.
    std::optional<bool> result;
    storage.saveObjectsWithDictionary(rows, table, [&](bool saved) { result = saved; });
    return result.value();
  }

  static Dictionary photo(const char* name, double time) {
    return {{"image_name", name}, {"create_time", time}};
  }

  const Path path = test::scratchDirectory() / "photolibrary.sqlite";
};

TEST_F(Storage, ANewFileComesFromTheTemplateAndIsThenLeftAlone) {
  // "a" and "c" share time 1, so the later one wins and two rows remain.
  EXPECT_TRUE(save(KWDefaultStorage(path), {photo("a", 1), photo("b", 2), photo("c", 1)}));
  const Data before = files::read(path).value();

  const KWDefaultStorage reopened(path);
  EXPECT_EQ(files::read(path), before);
  EXPECT_THAT(reopened.fetchObjects("SELECT * FROM photo_data ORDER BY create_time"),
              ElementsAre(photo("c", 1), photo("b", 2)));
  EXPECT_THAT(reopened.description(), testing::EndsWith("@[" + path.string() + "]"));

  // No template goes by this name: the store gets no queue, yet a save must still report false.
  const KWDefaultStorage withoutTemplate(path.parent_path() / "other.sqlite");
  EXPECT_EQ(withoutTemplate.queue(), nullptr);
  EXPECT_FALSE(save(withoutTemplate, {photo("a", 1)}));
}

TEST_F(Storage, AFailedStepWhileProvidingTheFileLeavesAWholeFileOrNone) {
  // Each round makes a later step fail, until a round finishes opening the store without meeting
  // its fault.
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(files::remove(path));
    std::optional<bool> saved;
    bool struck = false;
    {
      const test::FileFault fault(step);
      const KWDefaultStorage storage(path);
      // Read before the save, so only a fault met while opening the store prolongs the loop.
      struck = fault.struck();
      if (storage.queue()) saved = save(storage, {photo("a", 1)});
    }
    // A failed link is followed by a renaming that replaces nothing; the copy never stays behind.
    if (saved) {
      EXPECT_TRUE(*saved);
      EXPECT_EQ(sql("SELECT * FROM photo_data; PRAGMA integrity_check"), "a|1.0\nok\n");
    } else {
      EXPECT_FALSE(files::exists(path));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), saved ? 1 : 0);
    if (!struck) break;
  }
}

TEST_F(Storage, OneBadRecordTakesBackTheWholeSave) {
  const KWDefaultStorage storage(path);
  EXPECT_TRUE(save(storage, {}));
  // A record without columns, one with an unknown column and one whose value is an array. The good
  // row goes first, so a count of 0 proves that it was rolled back.
  for (const Dictionary& bad :
       {Dictionary(), Dictionary{{"no_column", 1}}, Dictionary{{"image_name", Array()}}}) {
    EXPECT_FALSE(save(storage, {photo("a", 1), bad}));
  }
  EXPECT_EQ(sql("SELECT count(*) FROM photo_data"), "0\n");
}

TEST_F(Storage, NamesAndValuesCannotChangeAStatement) {
  const KWDefaultStorage storage(path);
  const char* hostile = "x'); DROP TABLE photo_data; --";
  EXPECT_TRUE(save(storage, {photo(hostile, 1), photo("b", 2)}));
  // Unescaped, this column name would close its quotes and complete a valid INSERT with one bound
  // value.
  EXPECT_FALSE(save(storage, {{{"image_name\") SELECT ? --", "c"}}}));

  std::vector<bool> results;
  const auto note = [&](bool removed) { results.push_back(removed); };
  // Unescaped, the table name would comment out the condition "0" and empty the table.
  storage.removeObjectsFrom("photo_data\" --", "0", {}, note);
  storage.removeObjectsFrom("photo_data", "1; DROP TABLE version", {}, note);
  // SQLite treats an unbound parameter as NULL, which would make this condition match every named
  // row, so the call has to be refused.
  storage.removeObjectsFrom("photo_data", "image_name IS NOT :missing", {}, note);
  storage.removeObjectsFrom("photo_data", "image_name = :name", {{"name", hostile}}, note);
  EXPECT_THAT(results, ElementsAre(false, false, false, true));
  EXPECT_EQ(sql("SELECT image_name FROM photo_data"), "b\n");

  storage.removeObjectsFrom("photo_data", std::nullopt);
  EXPECT_EQ(sql("SELECT count(*) FROM photo_data"), "0\n");
}

TEST_F(Storage, RecordsTravelThroughTheirDeclaredProperties) {
  const KWDefaultStorage storage(path);
  const KWBeanUtils::KeyMap columns = {{"video_name", "image_name"}};
  const std::vector<KWVideoModel> records = {{"a", 1.5}, {std::nullopt, 2.5}, {"c", 3.5}};
  storage.saveObjects(records, "photo_data", columns, nullptr);

  const auto named = [&](const Dictionary& row) {
    return KWBeanUtils::objectForClass<KWVideoModel>(row, columns).video_name;
  };
  // Times 1.5 and 2.5 both pass the condition, but the second row has no name, and a block's empty
  // result adds no element.
  EXPECT_THAT(storage.fetchObjectsWithBlock(named, "SELECT * FROM photo_data WHERE create_time < ?", 3),
              ElementsAre("a"));
  EXPECT_THAT(storage.fetchObjects("SELECT * FROM nowhere"), testing::IsEmpty());

  const auto notTheTime = [](std::string_view name) { return name != "create_time"; };
  EXPECT_EQ(KWBeanUtils::dictionaryForObject(records[0], {}, notTheTime), (Dictionary{{"video_name", "a"}}));

  std::vector<std::string_view> visited;
  KWBeanUtils::enumerateClassPropertyNamesUsingBlock<KWVideoModel>([&](std::string_view name, bool& stop) {
    visited.push_back(name);
    // Set after the name is noted, so create_time is still listed and the property after it is
    // not.
    stop = !notTheTime(name);
  });
  EXPECT_THAT(visited, ElementsAre("video_name", "create_time"));
}

TEST_F(Storage, AnUpgradeAddsWhatIsMissingAndKeepsAllThatIsThere) {
  // An older layout: it lacks a column and the photo table, and has a column of its own.
  sql("CREATE TABLE video_data (video_name TEXT, create_time REAL, note TEXT);"
      "INSERT INTO video_data VALUES ('old.mp4', 1.5, 'mine'), ('other.mp4', 2, NULL);"
      "CREATE TABLE version (number); INSERT INTO version VALUES ('0.1');");
  const KWVideoStorage storage(path);
  EXPECT_FALSE(KWDefaultStorage::shouldUpgradeDatabaseWithPath(path));

  storage.saveVideoModel({"new.mp4", 2, 30}, nullptr);
  EXPECT_TRUE(save(storage, {photo("a", 1)}));
  // The new video replaces "other.mp4", which also had time 2. The old row keeps its note and has
  // nothing in the added last column.
  EXPECT_EQ(sql("SELECT * FROM video_data; PRAGMA integrity_check"),
            "old.mp4|1.5|mine|\nnew.mp4|2.0||30.0\nok\n");
}

TEST_F(Storage, ADamagedFileIsNeverOverwritten) {
  // A single table gives two pages, which puts the middle of the file at the start of the second;
  // another table or an index would shift it.
  sql("CREATE TABLE photo_data (image_name TEXT, create_time REAL); INSERT INTO photo_data VALUES ('a', 1)");
  const std::string sound(files::read(path).value().text());
  std::string brokenTable = sound;
  brokenTable[sound.size() / 2] = '\xFF';  // The type of the second page.

  for (const std::string& damaged : {std::string(200, 'x'), sound.substr(0, sound.size() / 2), brokenTable}) {
    ASSERT_TRUE(files::replace(path, bytesOf(damaged)));
    const KWDefaultStorage storage(path);
    EXPECT_EQ(storage.queue(), nullptr);
    EXPECT_FALSE(save(storage, {photo("b", 2)}));
    EXPECT_EQ(files::read(path).value().text(), damaged);
  }
}

TEST_F(Storage, TwoStoresWaitForEachOtherEvenFromTheirCompletions) {
  Clock::drive();
  constexpr int kRounds = 5;
  test::inParallel(4, [&](int thread) {
    const KWDefaultStorage photos(path);
    const KWVideoStorage videos(path);
    for (int i = 0; i < kRounds; ++i) {
      // Gives 0 to 19 without repeats, since thread 1 starts at 5; a repeated time would replace a
      // row and lower the count.
      const double time = thread * kRounds + i;
      videos.saveVideoModel({"v", time}, [&](bool saved) {
        Clock::sleep(1min);
        EXPECT_TRUE(saved && save(photos, {photo("p", time)}));
      });
    }
  });
  // The join counts only times found in both tables, so 20 means that every video got its photo.
  EXPECT_EQ(sql("SELECT count(*) FROM photo_data JOIN video_data USING (create_time)"), "20\n");
}

TEST_F(Storage, AnOutsideLockIsWaitedForAndAFailedCommitIsReported) {
  Clock::drive();
  const KWDefaultStorage storage(path);
  // Opened after the store, so that photo_data exists for the query. The open transaction then
  // keeps the read lock until COMMIT.
  Database outside(path);

  // A reader lets a write begin, but not commit.
  ASSERT_TRUE(outside.executeUpdate("BEGIN") && outside.executeQuery("SELECT * FROM photo_data"));
  EXPECT_FALSE(save(storage, {photo("lost", 1)}));

  Group reader;
  // Ends the reader while the next save is waiting, which must then succeed without bringing back
  // the "lost" row.
  reader.async(Queue::global(), [&] {
    Clock::sleep(2s);
    outside.executeUpdate("COMMIT");
  });
  EXPECT_TRUE(save(storage, {photo("kept", 2)}));
  EXPECT_EQ(sql("SELECT image_name FROM photo_data"), "kept\n");
}

}  // namespace
}  // namespace talov7
