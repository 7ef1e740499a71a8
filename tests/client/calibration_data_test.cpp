// Damaged calibration files, one kind of damage at a time, through real starts on the simulated camera.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "client/fixture.hpp"
#include "harness/file_fault.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/log/registry.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/sim/scene.hpp"

namespace talov7::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

enum class Damage { emptied, halved, zeroFilled, onesFilled, garbled, bitFlipped, folder, unreadable };

constexpr std::pair<Damage, const char*> kDamages[] = {
    {Damage::emptied, "emptied"},        {Damage::halved, "halved"},
    {Damage::zeroFilled, "zero-filled"}, {Damage::onesFilled, "0xFF-filled"},
    {Damage::garbled, "garbled"},        {Damage::bitFlipped, "bit-flipped"},
    {Damage::folder, "a folder"},        {Damage::unreadable, "unreadable"}};

/// What a power cut, a bad sector or a careless hand leaves at a file's place. Its digest is left alone.
void damage(const Path& file, Damage kind) {
  const Data sound = files::read(file).value();
  std::vector<std::uint8_t> bytes(sound.data(), sound.data() + sound.size());
  std::mt19937 random(7);
  switch (kind) {
    case Damage::emptied:
      bytes.clear();
      break;
    case Damage::halved:
      bytes.resize(bytes.size() / 2);
      break;
    case Damage::zeroFilled:
      std::fill(bytes.begin(), bytes.end(), 0);
      break;
    case Damage::onesFilled:
      std::fill(bytes.begin(), bytes.end(), 0xFF);
      break;
    case Damage::garbled:
      for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
      break;
    case Damage::bitFlipped:
      for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] ^= 0x10;
      break;
    case Damage::folder:
      files::remove(file);
      ASSERT_TRUE(files::ensureDirectory(file / "inside"));
      return;
    case Damage::unreadable:
      // A link to itself cannot be opened, not even by root.
      files::remove(file);
      std::filesystem::create_symlink(file.filename(), file);
      return;
  }
  ASSERT_TRUE(files::replace(file, bytes));
}

/// Also a link that leads nowhere.
bool standsAt(const Path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

/// `sha256sum -c` on a digest file; true when it accepts the table.
bool outsideToolAccepts(const Path& table) {
  return outputOf("cd '" + table.parent_path().string() + "' && sha256sum -c '" + table.filename().string() +
                  ".sha256'") == table.filename().string() + ": OK\n";
}

constexpr const char* kCachedTables[] = {"kt.bin",   "bt.bin",        "nuc_t.bin",     "k.bin",  "dp.bin",
                                         "rmvc.bin", "tempparam.bin", "smartData.bin", "ooc.bin"};
constexpr const char* kUserTables[] = {"k_data.bin", "b_data.bin", "new_kt_data.bin", "new_bt_data.bin"};

/// Counts the lines logged at error level.
struct ErrorLog : KWLogger {
  void logMessage(const KWLogMessage& /*message*/) override { ++lines; }
  std::string loggerName() const override { return "errors"; }

  std::atomic<int> lines = 0;
};

class CalibrationData : public ClientTest {
 protected:
  CalibrationData() { WKLog::addLogger(errorLog, KWLogLevel::error); }
  ~CalibrationData() override {
    // A camera that stays plugged in would answer the next test's start with its own flash.
    camera->unplug();
    WKLog::removeLogger(errorLog);
  }

  /// The first start caches the camera's tables; the user's tables are a B calibration and copies of the
  /// factory's, each with a digest made by an outside tool.
  void SetUp() override {
    // The sandbox lives as long as the test program: what an earlier test cached or set aside would count.
    for (const char* folder : {"flash_data", "isp_cal"}) files::remove(sandbox::documents() / folder);
    ASSERT_TRUE(startAndCycle());
    cache = client.ktPath().parent_path();
    userFolder = TQISPClient::ispClient().kDataBinPath()->parent_path();
    ASSERT_TRUE(outcomeOf([](auto done) {
      TQISPClient::ispClient().bCalibration([done](bool ok) { done(ok, std::nullopt); });
    }));
    ASSERT_TRUE(runUntil([&] { return files::exists(userFolder / "b_data.bin.sha256"); }));
    soundUserTables = {files::read(cache / "k.bin").value(), files::read(userFolder / "b_data.bin").value(),
                       files::read(cache / "kt.bin").value(), files::read(cache / "bt.bin").value()};
    restoreUserTables();
  }

  void restoreUserTables() {
    for (std::size_t i = 0; i < std::size(kUserTables); ++i) {
      const Path file = userFolder / kUserTables[i];
      files::remove(file);
      ASSERT_TRUE(files::replace(file, soundUserTables[i].bytes()));
      ASSERT_TRUE(outputOf("cd '" + userFolder.string() + "' && sha256sum " + kUserTables[i] + " > " +
                           kUserTables[i] + ".sha256"));
    }
  }

  /// After a fresh start and a shutter cycle, the worst error over the demo's four targets, in kelvin.
  std::optional<double> worstErrorAfterStart() {
    host->heard.with([](Host::Heard& so) { so.rejectedTables.clear(); });
    WKLog::allLoggersWithLevel();
    errorLog->lines = 0;
    const Outcome started = start();
    if (!started) {
      failure = started.error ? started.error->localizedDescription() : "";
      return std::nullopt;
    }
    return worstErrorOnceCycled();
  }

  double worstErrorOnceCycled() {
    EXPECT_TRUE(shutterCycle());
    double worst = 0;
    for (const sim::Target& target : sim::roomTargets()) {
      worst = std::max(worst, std::abs(double(measure(target.area)) - target.celsius));
    }
    return worst;
  }

  /// The table that one calibration makes together with this one, if any.
  static std::string partnerOf(const std::string& name) {
    if (name == "new_kt_data.bin") return "new_bt_data.bin";
    if (name == "new_bt_data.bin") return "new_kt_data.bin";
    return "";
  }

  /// One damaged file at a time, each with every damage, and a table of the worst error of each.
  void damageOneAtATime(bool withDigests);

  void removeDigests() {
    for (const char* name : kCachedTables) files::remove(cache / (std::string(name) + ".sha256"));
    for (const char* name : kUserTables) files::remove(userFolder / (std::string(name) + ".sha256"));
  }

  static bool isUsers(const std::string& name) {
    return std::find(std::begin(kUserTables), std::end(kUserTables), name) != std::end(kUserTables);
  }

  /// Damages the files of each group together, with each kind of damage in turn, and starts afresh each
  /// time. Each damaged file is set aside, the camera's tables come again from its flash, the host hears of
  /// each file once, and the targets read true. The worst errors, a row for each group and a column for each
  /// damage. With a `stride` of n, group g takes only the damages d for which g + d is a multiple of n.
  /// Without digests the host hears of what the checks find, which depends on the damage: then only the
  /// readings count, and a start may fail instead when it names the file.
  std::vector<std::vector<double>> worstErrors(const std::vector<std::vector<std::string>>& groups,
                                               std::size_t stride = 1, bool withDigests = true) {
    std::vector<std::vector<double>> worst;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::vector<std::string>& group = groups[g];
      worst.emplace_back();
      for (std::size_t d = 0; d < std::size(kDamages); ++d) {
        if ((g + d) % stride != 0) continue;
        const auto& [kind, name] = kDamages[d];
        if (!withDigests) removeDigests();
        std::vector<std::string> told;
        std::vector<std::string> setAside;
        for (const std::string& file : group) {
          damage((isUsers(file) ? userFolder : cache) / file, kind);
          setAside.push_back(file);
          // Half of the drift pair goes with the other half.
          const std::string partner = partnerOf(file);
          if (!partner.empty() && std::find(group.begin(), group.end(), partner) == group.end())
            setAside.push_back(partner);
        }
        for (const std::string& file : setAside) {
          const bool damaged = std::find(group.begin(), group.end(), file) != group.end();
          // A sound partner is the same each time: it is kept once.
          const bool kept = !damaged && soundCopies.count(file) != 0;
          if (!damaged && !kept) soundCopies[file] = setAsides[file] + 1;
          const std::string copy =
              file + ".damaged." + std::to_string(kept ? soundCopies[file] : ++setAsides[file]);
          told.push_back(
              file + (kept ? ": kept already as " : ": set aside as ") + copy + "; " +
              (isUsers(file) ? "the factory table answers" : "read again from the camera's flash"));
        }
        const std::optional<double> error = worstErrorAfterStart();
        if (!withDigests) {
          if (!error) {
            EXPECT_THAT(failure, testing::HasSubstr(group.front())) << name;
          }
          EXPECT_LT(error.value_or(0), 0.5) << name << ", " << group.front();
          restoreUserTables();
          worst.back().push_back(error.value_or(NAN));
          continue;
        }
        EXPECT_LT(error.value_or(INFINITY), 0.5) << name << ", " << group.front() << ": " << failure;
        EXPECT_THAT(host->heard.get().rejectedTables, UnorderedElementsAreArray(told)) << name;
        WKLog::allLoggersWithLevel();
        EXPECT_EQ(errorLog->lines, static_cast<int>(told.size())) << name;
        for (const std::string& file : setAside) {
          const Path folder = isUsers(file) ? userFolder : cache;
          EXPECT_TRUE(standsAt(folder / (file + ".damaged." + std::to_string(setAsides[file]))) ||
                      soundCopies.count(file) != 0)
              << name << ", " << file;
          if (!isUsers(file)) {
            EXPECT_TRUE(outsideToolAccepts(cache / file)) << name << ", " << file;
          }
        }
        restoreUserTables();
        worst.back().push_back(error.value_or(NAN));
      }
    }
    return worst;
  }

  const std::shared_ptr<ErrorLog> errorLog = std::make_shared<ErrorLog>();
  Path cache;
  Path userFolder;
  std::vector<Data> soundUserTables;
  std::string failure;
  std::map<std::string, int> setAsides;  ///< Of each table so far.
  std::map<std::string, int>
      soundCopies;  ///< The copy of each sound table that was set aside with its partner.
};

TEST_F(CalibrationData, EveryTableIsStoredWithADigestThatAnOutsideToolChecks) {
  for (const char* name : kCachedTables) EXPECT_TRUE(outsideToolAccepts(cache / name)) << name;
  EXPECT_TRUE(outsideToolAccepts(userFolder / "b_data.bin"));

  // Cached before digests existed: checked, given one, and nobody is told.
  files::remove(cache / "nuc_t.bin.sha256");
  camera->takeCommands();
  EXPECT_LT(worstErrorAfterStart().value(), 0.5);
  EXPECT_TRUE(outsideToolAccepts(cache / "nuc_t.bin"));
  EXPECT_THAT(host->heard.get().rejectedTables, ElementsAre());
}

TEST_F(CalibrationData, EachDamagedTableIsReadAgainOrSetAsideAndTheTargetsReadTrue) {
  std::vector<std::string> all(std::begin(kCachedTables), std::end(kCachedTables));
  all.insert(all.end(), std::begin(kUserTables), std::end(kUserTables));
  worstErrors({all});
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kDamageStride =
    std::size(kDamages);  // A start takes seconds: one damage for each file.
#else
constexpr std::size_t kDamageStride = 1;
#endif

void CalibrationData::damageOneAtATime(bool withDigests) {
  std::vector<std::vector<std::string>> groups;
  for (const char* name : kCachedTables) groups.push_back({name});
  for (const char* name : kUserTables) groups.push_back({name});
  const std::vector<std::vector<double>> worst = worstErrors(groups, kDamageStride, withDigests);
  if (kDamageStride != 1) return;
  std::printf("%-16s", withDigests ? "worst error (K)" : "without digests");
  for (const auto& [kind, name] : kDamages) std::printf(" %11s", name);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::printf("\n%-16s", groups[i].front().c_str());
    for (const double error : worst[i]) std::printf(" %11.3f", error);
  }
  std::printf("\n");
}

TEST_F(CalibrationData, OneDamagedTableAtATimeLeavesTheTargetsTrue) {
  damageOneAtATime(true);
}

// Tables from before digests: a cached one is compared with the camera's copy, a user's checked as before.
TEST_F(CalibrationData, WithoutDigestsOneDamagedTableAtATimeLeavesTheTargetsTrueOrIsNamed) {
  damageOneAtATime(false);
}

// A damaged cached table beside a digest that is missing, a folder or a pipe is compared with the camera's
// copy, and read again from there; the dead-pixel map and the housing pattern, which the user's calibrations
// write, are only checked for plausibility. Either way the table that serves gets a digest.
TEST_F(CalibrationData, ADamagedTableWithoutAReadableDigestIsReadAgainFromTheFlash) {
  enum class Digest { missing, folder, pipe };
  for (std::size_t t = 0; t < std::size(kCachedTables); ++t) {
    for (const Digest digest : {Digest::missing, Digest::folder, Digest::pipe}) {
      if ((t + static_cast<std::size_t>(digest)) % (kDamageStride == 1 ? 1 : 3) != 0) continue;
      const Path table = cache / kCachedTables[t];
      const Path digestFile = cache / (std::string(kCachedTables[t]) + ".sha256");
      damage(table, Damage::bitFlipped);
      files::remove(digestFile);
      const bool made = digest == Digest::missing ||
                        (digest == Digest::folder ? files::ensureDirectory(digestFile / "inside")
                                                  : mkfifo(digestFile.c_str(), 0600) == 0);
      ASSERT_TRUE(made);
      EXPECT_LT(worstErrorAfterStart().value_or(INFINITY), 0.5)
          << kCachedTables[t] << ", digest " << int(digest) << ": " << failure;
      EXPECT_TRUE(outsideToolAccepts(table)) << kCachedTables[t] << ", digest " << int(digest);
    }
  }
}

// After a two-point calibration of an aged sensor, half of the new drift pair damaged: the pair is set aside
// whole, and every target reads as with the factory's pair, never with half of each.
TEST_F(CalibrationData, HalfADamagedDriftPairGoesWithItsPartner) {
  const char* const pair[] = {"new_kt_data.bin", "new_bt_data.bin"};
  for (const char* file : pair) {
    files::remove(userFolder / file);
    files::remove(userFolder / (std::string(file) + ".sha256"));
  }
  camera->sensor().age({.gain = 0.94, .biasKelvin = -1.5});
  // Each target's reading after a fresh start.
  const auto readings = [&]() -> std::vector<float> {
    if (!startAndCycle()) return {};
    std::vector<float> all;
    for (const sim::Target& target : sim::roomTargets()) all.push_back(measure(target.area));
    return all;
  };
  const std::vector<float> factory = readings();
  show(sim::Scene({25}));
  ASSERT_TRUE(outcomeOf([&](auto done) { client.secondCalibrationWithDoubleLowPoint(25, done); }));
  show(sim::Scene({110}));
  ASSERT_TRUE(outcomeOf([&](auto done) { client.secondCalibrationWithDoubleHighPointTemp(110, done); }));
  camera->sensor().setScene(sim::room());
  const std::vector<float> users = readings();
  ASSERT_EQ(users.size(), factory.size());
  std::vector<Data> sound;
  for (const char* file : pair) {
    sound.push_back(files::read(userFolder / file).value());
    sound.push_back(files::read(userFolder / (std::string(file) + ".sha256")).value());
  }

  float worstOff = 0;
  std::printf("%-16s %-12s", "reading (°C)", "truth");
  for (const sim::Target& target : sim::roomTargets()) std::printf(" %7.2f", target.celsius);
  std::printf("\n%-16s %-12s", "", "factory's");
  for (const float reading : factory) std::printf(" %7.2f", reading);
  std::printf("\n%-16s %-12s", "", "user's");
  for (const float reading : users) std::printf(" %7.2f", reading);
  for (std::size_t f = 0; f < std::size(pair); ++f) {
    const char* file = pair[f];
    for (std::size_t d = 0; d < std::size(kDamages); ++d) {
      if ((f + d) % kDamageStride != 0) continue;
      const auto& [kind, name] = kDamages[d];
      damage(userFolder / file, kind);
      const std::vector<float> now = readings();
      ASSERT_EQ(now.size(), factory.size()) << file << ", " << name;
      float fromFactory = 0;
      float fromUsers = 0;
      for (std::size_t i = 0; i < now.size(); ++i) {
        fromFactory = std::max(fromFactory, std::abs(now[i] - factory[i]));
        fromUsers = std::max(fromUsers, std::abs(now[i] - users[i]));
      }
      EXPECT_LT(std::min(fromFactory, fromUsers), 0.3) << file << ", " << name;
      std::printf("\n%-16s %-12s", file, name);
      for (const float reading : now) std::printf(" %7.2f", reading);
      worstOff = std::max(worstOff, std::min(fromFactory, fromUsers));
      for (std::size_t i = 0; i < std::size(pair); ++i) {
        files::remove(userFolder / pair[i]);
        ASSERT_TRUE(files::replace(userFolder / pair[i], sound[2 * i].bytes()));
        ASSERT_TRUE(
            files::replace(userFolder / (std::string(pair[i]) + ".sha256"), sound[2 * i + 1].bytes()));
      }
    }
  }
  std::printf("\nworst off by %.2f K\n", worstOff);

  // Without the user's pair the cached one answers, which is the factory's, while the flash holds the new
  // pair. A cached half read again from the flash takes its partner with it.
  for (const char* file : pair) files::remove(userFolder / file);
  damage(cache / "kt.bin", Damage::zeroFilled);
  const std::vector<float> now = readings();
  ASSERT_EQ(now.size(), users.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], users[i], 0.3) << i;
  EXPECT_THAT(host->heard.get().rejectedTables,
              testing::Contains(testing::StartsWith("bt.bin: set aside as bt.bin.damaged.")));
}

// The user's own dead-pixel map, which only the cache holds, is in place or in a set-aside copy whatever
// happens to it, its digest or the tables that replace it. Without a digest it stays in use and gets one.
TEST_F(CalibrationData, TheUsersDeadPixelMapSurvivesAnySequenceOfDamage) {
  const Path map = cache / "dp.bin";
  const Path digest = cache / "dp.bin.sha256";
  ASSERT_TRUE(outcomeOf([](auto done) {
    TQISPClient::ispClient().dpManualAutoCalibrationWithRow(
        10, 20, [done](const Data& table) { done(!table.empty(), std::nullopt); });
  }));
  const Data users = files::read(map).value();
  files::remove(digest);
  ASSERT_TRUE(start());
  EXPECT_EQ(files::read(map), users) << "a map without a digest is not judged by the camera's";
  EXPECT_TRUE(outsideToolAccepts(map));
  EXPECT_THAT(host->heard.get().rejectedTables, ElementsAre());

  const auto survives = [&] {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(cache, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if ((name == "dp.bin" || name.starts_with("dp.bin.damaged.")) && !name.ends_with(".sha256") &&
          files::read(entry->path()) == users) {
        return true;
      }
    }
    return false;
  };
  // A digest garbled or removed, or the table damaged so; or one bit of it flipped, a different one each
  // time, which leaves a plausible map, with or without its digest garbled too.
  enum class Hit { digestGarbled, digestRemoved, table, oneBit, oneBitAndDigest };
  using Step = std::pair<Hit, Damage>;
  const std::vector<Step> sequences[] = {
      {{Hit::digestGarbled, {}},
       {Hit::table, Damage::bitFlipped},
       {Hit::digestRemoved, {}},
       {Hit::table, Damage::zeroFilled},
       {Hit::digestGarbled, {}},
       {Hit::table, Damage::garbled},
       {Hit::table, Damage::emptied},
       {Hit::digestGarbled, {}},
       {Hit::table, Damage::bitFlipped},
       {Hit::table, Damage::folder},
       {Hit::digestRemoved, {}},
       {Hit::table, Damage::onesFilled},
       {Hit::table, Damage::unreadable},
       {Hit::digestGarbled, {}},
       {Hit::table, Damage::halved},
       {Hit::oneBit, {}},
       {Hit::oneBit, {}},
       {Hit::oneBit, {}},
       {Hit::oneBit, {}},
       {Hit::oneBit, {}}},
      // Copies that may each be the user's crowd out an all-zero one, never the user's own.
      {{Hit::digestGarbled, {}},
       {Hit::oneBitAndDigest, {}},
       {Hit::oneBitAndDigest, {}},
       {Hit::table, Damage::zeroFilled},
       {Hit::oneBit, {}},
       {Hit::oneBitAndDigest, {}},
       {Hit::oneBitAndDigest, {}},
       {Hit::oneBitAndDigest, {}}},
  };
  for (std::size_t s = 0; s < std::size(sequences); ++s) {
    for (const Path& copy : std::filesystem::directory_iterator(cache)) {
      if (copy.filename().string().starts_with("dp.bin")) files::remove(copy);
    }
    ASSERT_TRUE(files::replace(map, users.bytes()));
    for (std::size_t i = 0; i < sequences[s].size(); ++i) {
      const auto& [hit, kind] = sequences[s][i];
      if (hit == Hit::table) damage(map, kind);
      if (hit == Hit::oneBit || hit == Hit::oneBitAndDigest) {
        const Data sound = files::read(map).value();
        std::vector<std::uint8_t> bytes(sound.data(), sound.data() + sound.size());
        bytes.at(i * 101 % bytes.size()) ^= 1 << i % 8;
        ASSERT_TRUE(files::replace(map, bytes));
      }
      if (hit == Hit::digestRemoved) files::remove(digest);
      if (hit == Hit::digestGarbled || hit == Hit::oneBitAndDigest) {
        ASSERT_TRUE(files::replace(digest, bytesOf(std::string(70, 'f'))));
      }
      ASSERT_TRUE(start()) << i;
      nextFrame();  // The ISP is set up.
      EXPECT_TRUE(survives()) << "sequence " << s << ", after step " << i;
    }
  }
}

// Each file step of a start that caches the camera's NUC-T table failing in turn: where the table cannot be
// cached, the camera's own answers from memory for that stream, never another camera's, and the host is told.
TEST_F(CalibrationData, ATableThatCannotBeCachedAnswersFromMemoryUntilTheStreamStops) {
  const Path table = cache / "nuc_t.bin";
  bool servedFromMemory = false;
  // Under the sanitisers a start takes seconds: every fifth step.
  for (int step = 1;; step += kDamageStride == 1 ? 1 : 5) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(stop());
    files::remove(table);
    files::remove(cache / "nuc_t.bin.sha256");
    host->heard.with([](Host::Heard& so) { so.rejectedTables.clear(); });
    bool struck = false;
    {
      const FileFault fault(step);
      ASSERT_TRUE(start());
      struck = fault.struck();
    }
    EXPECT_LT(worstErrorOnceCycled(), 0.5);
    const std::vector<std::string> told = host->heard.get().rejectedTables;
    if (std::find(told.begin(), told.end(),
                  "nuc_t.bin: the camera's table answers from memory until the stream stops") != told.end()) {
      servedFromMemory = true;
      EXPECT_THAT(client.nuctPath().string(), testing::StartsWith("/proc/self/fd/"));
      ASSERT_TRUE(stop());
      EXPECT_EQ(client.nuctPath(), Path()) << "its copy is gone";
    }
    if (!struck) break;
  }
  EXPECT_TRUE(servedFromMemory);
  EXPECT_TRUE(outsideToolAccepts(table)) << "cached once it can be";
}

// A host that has registered no logger still reads each table fault on the console, with the table's path,
// also where its folder cannot be made.
TEST_F(CalibrationData, ATableFaultIsPrintedWithItsPathWithoutALogger) {
  WKLog::removeLogger(errorLog);
  const Path flashData = sandbox::documents() / "flash_data";
  const struct {
    const char* step;
    std::function<void()> damage;
    std::string line;
  } cases[] = {
      {"a damaged cached table", [&] { damage(cache / "kt.bin", Damage::bitFlipped); },
       "calibration table kt.bin (" + (cache / "kt.bin").string() + ") "},
      {"a cache folder that cannot be made",
       [&] {
         files::remove(flashData);
         ASSERT_TRUE(files::replace(flashData, std::vector<std::uint8_t>{1}));
       },
       "calibration table kt.bin (" + (cache / "kt.bin").string() + ") its cache folder cannot be made: "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(stop()) << c.step;
    c.damage();
    ConsoleCapture console;
    ASSERT_TRUE(start()) << c.step;
    WKLog::allLoggersWithLevel();
    const std::string printed = "\n" + console.take();
    EXPECT_THAT(printed, testing::HasSubstr("\n" + c.line)) << c.step;
    EXPECT_THAT(printed, testing::Not(testing::HasSubstr("()"))) << c.step;
  }
  files::remove(flashData);
  WKLog::addLogger(errorLog, KWLogLevel::error);
}

// Without a cache folder every table answers from memory and the targets read true; once the stream stops
// no path leads to those copies, not even the camera's for its trims.
TEST_F(CalibrationData, WithoutACacheFolderNoPathOutlivesTheTablesInMemory) {
  ASSERT_TRUE(stop());
  const Path device = cache.parent_path();
  files::remove(device);
  ASSERT_TRUE(files::replace(device, bytesOf(std::string("in the way"))));
  ASSERT_TRUE(start());
  EXPECT_LT(worstErrorOnceCycled(), 0.5);
  EXPECT_THAT(TQISPCamera::camera().h_smartDataPath()->string(), testing::StartsWith("/proc/self/fd/"));
  ASSERT_TRUE(stop());
  for (const std::optional<Path>& path :
       {TQISPCamera::camera().h_smartDataPath(), TQISPCamera::camera().l_smartDataPath()}) {
    EXPECT_FALSE(path && path->string().starts_with("/proc/")) << *path;
  }
  files::remove(device);
}

// The offset table is measured at every shutter cycle and its file only caches it: a user folder that cannot
// be made costs no reading and is told, and where the file system keeps no locks the table is saved all the
// same.
TEST_F(CalibrationData, AUserFolderThatCannotBeWrittenCostsNoReading) {
  const Path calibrations = sandbox::documents() / "isp_cal";
  ASSERT_TRUE(stop());
  files::remove(calibrations);
  ASSERT_TRUE(files::replace(calibrations, bytesOf(std::string("in the way"))));
  EXPECT_LT(worstErrorAfterStart().value_or(INFINITY), 0.5);
  EXPECT_THAT(host->heard.get().rejectedTables,
              Contains("b_data.bin: the ISP uses it as measured; its file is only a cache of it"));
  ASSERT_TRUE(stop());
  files::remove(calibrations);
  {
    const LocksRefused refused;
    EXPECT_LT(worstErrorAfterStart().value_or(INFINITY), 0.5);
    EXPECT_THAT(host->heard.get().rejectedTables, ElementsAre());
    ASSERT_TRUE(stop());
  }
  EXPECT_TRUE(outsideToolAccepts(userFolder / "b_data.bin"));
}

TEST_F(CalibrationData, AFlashTableThatFailsIsNotCachedAndTheBundlesDefaultStandsIn) {
  // The high gain's NUC-T table, zeroed in the camera.
  const std::vector<std::uint8_t> zeros(16384);
  ASSERT_TRUE(camera->flash().write(0xDA000, zeros));
  files::remove(cache / "nuc_t.bin");
  ASSERT_TRUE(start());
  EXPECT_EQ(client.nuctPath(), *bundle::path() / "bin/high/nuc_t.bin");
  EXPECT_FALSE(files::exists(cache / "nuc_t.bin"));
  EXPECT_THAT(host->heard.get().rejectedTables, ElementsAre("nuc_t.bin: the bundle's default answers"));
}

/// Set in a copy of this program that finds a copy of the bundle beside it, one whose NUC-T tables are zeros.
constexpr const char* kDamagedBundle = "TALOV7_TEST_DAMAGED_BUNDLE";

/// The bundle beside the program is read-only; the program finds its bundle beside itself, so a copy of both
/// runs this test with a damaged default. What the copy prints.
std::string runWithADamagedBundle(const std::string& test) {
  const Path root = scratchDirectory();
  const Path bundle = root / "share/talov7/TQBundle.bundle";
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(bundle.parent_path());
  std::filesystem::copy(std::filesystem::read_symlink("/proc/self/exe"), root / "bin/client_tests");
  std::filesystem::copy(*bundle::path(), bundle, std::filesystem::copy_options::recursive);
  for (const char* gain : {"high", "low"}) {
    const Path table = bundle / "bin" / gain / "nuc_t.bin";
    files::remove(table);
    if (!files::replace(table, std::vector<std::uint8_t>(16384))) return "cannot damage " + table.string();
  }
  // Whatever the copy's outcome, so that its failures show.
  return outputOf(std::string(kDamagedBundle) + "=1 '" + (root / "bin/client_tests").string() +
                  "' --gtest_filter='CalibrationData." + test + "' 2>&1; true")
      .value_or("");
}

TEST_F(CalibrationData, ATableWithoutAUsableCopyEndsTheStartAndTheGainSwitchWithoutStreaming) {
  if (!std::getenv(kDamagedBundle)) {
    EXPECT_THAT(runWithADamagedBundle(testing::UnitTest::GetInstance()->current_test_info()->name()),
                testing::HasSubstr("[  PASSED  ] 1 test."));
    return;
  }
  const auto expectRefusal = [&](const Outcome& outcome, const char* step) {
    EXPECT_FALSE(outcome) << step;
    EXPECT_EQ(outcome.code(), kCalibrationTableUnusable) << step;
    ASSERT_TRUE(outcome.error) << step;
    EXPECT_THAT(outcome.error->localizedDescription(), testing::HasSubstr("nuc_t.bin")) << step;
    EXPECT_THAT(host->heard.get().rejectedTables,
                ElementsAre("nuc_t.bin: refused: the stream does not start"))
        << step;
    WKLog::allLoggersWithLevel();
    EXPECT_EQ(errorLog->lines, 1) << step;
    EXPECT_FALSE(client.isStreaming()) << step;
    const int frames = host->heard.get().frames;
    MainLoop::runFor(2s);
    EXPECT_EQ(host->heard.get().frames, frames) << step << ": no frame comes";
  };
  const auto forget = [&] {
    host->heard.with([](Host::Heard& so) { so.rejectedTables.clear(); });
    WKLog::allLoggersWithLevel();
    errorLog->lines = 0;
  };

  // The low gain's table, zeroed in the camera and never cached, while the high gain streams.
  const std::vector<std::uint8_t> zeros(16384);
  ASSERT_TRUE(camera->flash().write(0xD3000, zeros));
  forget();
  expectRefusal(outcomeOf([&](auto done) { client.cameraSetGainMode(false, done); }), "gain switch");
  EXPECT_TRUE(client.gainStatus()) << "the gain stays";

  // The high gain's, zeroed in the camera and its cached copy damaged.
  ASSERT_TRUE(camera->flash().write(0xDA000, zeros));
  damage(cache / "nuc_t.bin", Damage::zeroFilled);
  forget();
  expectRefusal(start(), "start");
}

}  // namespace
}  // namespace talov7::test
