/*
 * Turns a text of steps, one to a line, into calls on the ISP client and checks what comes back.
 * The whole text is gone through once for each phase: first the choice of gain, then the changes
 * to files, then, when writeFiles has put the files into a scratch folder, the steps that run the
 * ISP. A Player holds the state of one scenario, and its destructor resets the client, which
 * outlives it, and deletes the files. After each scenario, play runs a fixed one and requires the
 * same answer as at the beginning.
 */
#include "isp_scenario.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "harness.hpp"
#include "isp_configuration.hpp"
#include "platform/immortal.hpp"
#include "talov7/isp/core/diagnostics.hpp"
#include "talov7/isp/isp_client.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/console.hpp"
#include "talov7/platform/main_loop.hpp"

namespace talov7::fuzz {
namespace {

using Configer = TQISPClientConfiger;

constexpr int kSensorWidth = 260;
constexpr int kSensorHeight = 204;
// The sample in row 202, column 4 takes the scene's vTemp. A frame is made long enough to hold it
// even if the sensor is set smaller.
constexpr std::size_t kVTempSample = 202 * kSensorWidth + 4;

/// What one scenario may spend on frames. A frame costs its pixels, and as much again for the tone curves.
constexpr int kPixelBudget = 300'000;
constexpr int kFrameOverhead = 6'000;

/// A file of 16-bit entries.
struct Table {
  const char* name;
  Path Configer::*path;
  const char* shipped[2];  ///< Below the bundle's "bin", for low and for high gain.
  bool perPixel = false;   ///< Sized by the image window.
};

constexpr Table kTables[] = {
    {"k", &Configer::k_path, {"low/k.bin", "high/k.bin"}, true},
    {"kt", &Configer::kt_path, {"low/kt.bin", "high/kt.bin"}},
    {"bt", &Configer::bt_path, {"low/bt.bin", "high/bt.bin"}},
    {"nuc_t", &Configer::nuc_t_path, {"low/nuc_t.bin", "high/nuc_t.bin"}},
    {"cover", &Configer::cover_d_path, {"low/cover.bin", "high/cover.bin"}, true},
    {"dp", &Configer::dp_table_path, {"low/dp.bin", "high/dp.bin"}, true},
    {"tau", &Configer::tau_path, {"low/tau.bin", "high/tau.bin"}},
    {"tau2", &Configer::second_cor_version2_tau_path, {"low/V7-3.2mm-L-V16.bin", "high/V7-3.2mm-H-V16.bin"}},
    {"tempparam", &Configer::tempparam_path, {"low/tempparam.bin", "high/tempparam.bin"}},
    {"gamma", &Configer::gamma_path, {"gamma.bin", "gamma.bin"}},
};

/// The user's offsets: the one table that has no counterpart in the bundle.
constexpr const char* kOffsets = "b";

/// Reads the arguments of a step. A missing or malformed one is 0 or empty.
class Arguments {
 public:
  explicit Arguments(const std::string& line) : stream_(line) {}

  std::string word() {
    std::string text;
    stream_ >> text;
    return text;
  }

  std::string rest() {
    std::string text;
    std::getline(stream_ >> std::ws, text);
    return text;
  }

  // The conversion keeps the low 16 bits, so 65536 gives 0 and -1 gives 65535. Steps that need a
  // narrower range take a remainder.
  std::uint16_t number() { return std::strtoll(word().c_str(), nullptr, 10); }
  float real() { return std::strtof(word().c_str(), nullptr); }

 private:
  std::istringstream stream_;
};

/// A slope with a spot on it, and noise. All of it wraps around at 16 bits.
struct Scene {
  std::uint16_t level = 8000;
  std::uint16_t slope = 3;
  std::uint16_t noise = 4;
  std::uint16_t spot = 500;
  std::uint16_t vTemp = 8000;
};

/// Writes without the flush of `files::replace`, which would take most of the time.
void write(const Path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

class Player {
 public:
  // Before the set-up.

  void lowGain(Arguments& /*none*/) {
    configer_.gainHigh = false;
    // This throws away whatever was changed before, so the gain has to be settled in a phase of
    // its own, ahead of any `set`.
    configuration_ = Configuration(false);
  }

  void window(Arguments& in) {
    // The sides go up to 519 and 407, so a window may be empty or larger than the sensor.
    configer_.cropColSize = in.number() % (2 * kSensorWidth);
    configer_.cropRowSize = in.number() % (2 * kSensorHeight);
  }

  void origin(Arguments& in) {
    // Read as signed, so that 65535 means -1 and the window can begin outside the sensor.
    configer_.cropRowStartX = static_cast<std::int16_t>(in.number());
    configer_.cropRowStartY = static_cast<std::int16_t>(in.number());
  }

  void sensor(Arguments& in) {
    configer_.frameWidth = in.number() % (2 * kSensorWidth);
    configer_.frameHeight = in.number() % (2 * kSensorHeight);
  }

  void set(Arguments& in) {
    const std::string key = in.word();
    configuration_.set(key, in.rest());
  }

  void remove(Arguments& in) { configuration_.remove(in.word()); }

  /// Replaces a stretch of the configuration file's text.
  void splice(Arguments& in) { splices_.push_back({in.number(), in.number(), in.rest()}); }

  /// Overwrites entries of a table, lengthening it if need be, with a noisy ramp.
  void fill(Arguments& in) {
    std::string& content = table(in.word());
    const std::size_t first = in.number();
    const std::size_t end = first + in.number();
    std::uint16_t value = in.number();
    const std::uint16_t step = in.number();
    const unsigned noise = in.number();
    // An entry takes two bytes, the low one first. `fill k 40 3 100 0 0` writes 100 to entries 40
    // to 42, which are bytes 80 to 85. A table that is already longer keeps its length.
    content.resize(std::max(content.size(), 2 * end));
    for (std::size_t i = first; i < end; ++i, value += step) {
      const std::uint16_t entry = value + random_() % (noise + 1);
      content[2 * i] = static_cast<char>(entry);
      content[2 * i + 1] = static_cast<char>(entry >> 8);
    }
  }

  void cut(Arguments& in) {
    std::string& content = table(in.word());
    // The number counts bytes, so an odd one leaves half an entry at the end. It can shorten a
    // table but not lengthen it.
    content.resize(std::min<std::size_t>(content.size(), in.number()));
  }

  void lose(Arguments& in) { lost_.push_back(in.word()); }

  /// Has every line formatted, the modules' debug lines too.
  void talk(Arguments& /*none*/) {
    console::setSink([](std::string_view) {});
    talks_ = true;
  }

  void writeFiles() {
    std::string json = configuration_.text();
    // Splices act in turn, each on the text that the one before left. The remainder keeps the
    // start within the text or at its end, since replace throws beyond that, and a count that
    // reaches too far is clipped.
    for (const auto& [at, count, text] : splices_) json.replace(at % (json.size() + 1), count, text);
    configer_.json_path = folder_ / "isp.json";
    files::ensureDirectory(folder_);
    write(configer_.json_path, json);

    for (const Table& one : kTables) {
      const bool isLost = std::count(lost_.begin(), lost_.end(), one.name) != 0;
      const auto changed = tables_.find(one.name);
      const bool isOwn = changed != tables_.end() || one.perPixel;
      // A lost table's path leads into the scratch folder, where nothing is written for it.
      // Changed tables and those sized by the window get a file there, and the others are read
      // straight from the bundle.
      configer_.*one.path = isLost || isOwn ? folder_ / one.name : shippedFile(one);
      if (!isLost && isOwn) {
        write(configer_.*one.path, changed != tables_.end() ? changed->second : shippedContent(one));
      }
    }
    if (tables_.contains(kOffsets)) {
      write(ISPCalSandBoxDir(configer_.gainHigh, "").value() / "b_data.bin", tables_[kOffsets]);
    }
  }

  // After the set-up.

  void setUp(Arguments& /*none*/) {
    // A set-up costs as much as four frames without their pixels, so even a scenario made of
    // nothing but `setup` steps gets no more than 13.
    if (!spend(4 * kFrameOverhead)) return;
    TQISPClient::initialWithConfiger(configer_);
    for (std::uint32_t id = 0; talks_ && id < isp::kAlgorithmCount; ++id) isp::set_algorithm_log_mask(id, 1);
  }

  void scene(Arguments& in) { scene_ = {in.number(), in.number(), in.number(), in.number(), scene_.vTemp}; }
  void vTemp(Arguments& in) { scene_.vTemp = in.number(); }

  void frames(Arguments& in) {
    // One frame more than the number says, so `frames 0` feeds one. The loop ends early when the
    // budget is spent.
    for (int left = in.number() + 1; left > 0 && feed();) --left;
  }

  void snr(Arguments& in) { client_.setSnrOpened(in.number() != 0); }
  void stretch(Arguments& in) { client_.setCloseAfterSNRISP(in.number() % 2 != 0); }
  void dualPlatform(Arguments& in) { client_.setAgc3Disable(in.number() == 0); }
  void detail(Arguments& in) { client_.setDdeLevel(in.number()); }
  void zoom(Arguments& in) { client_.setZoomRate(in.real()); }

  void levels(Arguments& in) {
    client_.setBrightness(in.number());
    client_.setContrast(in.number());
  }

  void conditions(Arguments& in) {
    client_.setEm(in.real());
    client_.setTa(in.real());
    client_.setTargetDistance(in.real());
  }

  void correct(Arguments& in) {
    const float celsius = in.real();
    // Because this starts as NAN, a call that leaves the result untouched for a finite input is
    // caught as well.
    float kelvin = NAN;
    TQISPClient::secondCorrectionWithRealTempC(celsius, &kelvin);
    require(std::isfinite(kelvin) || !std::isfinite(celsius), "a corrected temperature is a number");
  }

  // The calibrations leave files, which a later `setup` reads.

  void gains(Arguments& in) {
    client_.kLowTempCalibrationWithComletion(nullptr);
    feedCalibrations();
    scene_.level += in.number();
    client_.kHighTempCalibrationWithComletion(nullptr);
    client_.kTempCalibrationCalculateWithComletion(nullptr);
    feedCalibrations();
  }

  void offsets(Arguments& /*none*/) {
    client_.bCalibration(nullptr);
    feedCalibrations();
  }

  void deadPixels(Arguments& in) {
    // Read in a statement of its own, because the arguments of a call are evaluated in no fixed
    // order and the row comes first in the line.
    const std::uint16_t row = in.number();
    client_.dpManualAutoCalibrationWithRow(row, in.number(), nullptr);
    client_.dpAutoCalibration(nullptr);
    feedCalibrations();
  }

  void housing(Arguments& /*none*/) {
    client_.rmvcCalibration(nullptr);
    feedCalibrations();
  }

  void onePoint(Arguments& in) {
    client_.secondCalibrationWithNewKTBTRecalSinglePoint(in.real(), nullptr);
    feedCalibrations();
  }

  void twoPoints(Arguments& in) {
    client_.secondCalibrationWithNewKTBTRecalDoubleLowPoint(in.real(), nullptr);
    feedCalibrations();
    scene_.level += in.number();
    client_.secondCalibrationWithNewKTBTRecalDoubleHighPoint(in.real(), nullptr);
    feedCalibrations();
  }

  /// Leaves nothing behind for the next scenario.
  ~Player() {
    TQISPClient::releaseISP();
    client_.setSnrOpened(false);
    client_.setCloseAfterSNRISP(false);
    client_.setZoomRate(1);
    client_.setDdeLevel(0);
    console::silence();
    isp::set_log_mask();
    files::remove(folder_);
    files::remove(scratchDirectory() / "Documents");
  }

  const std::vector<Data>& lastAnswer() const { return lastAnswer_; }

 private:
  struct Splice {
    std::size_t at;
    std::size_t count;
    std::string text;
  };

  Path shippedFile(const Table& one) const {
    return bundle::path().value() / "bin" / one.shipped[configer_.gainHigh ? 1 : 0];
  }

  /// The set-up refuses a table of a pixel's worth each whose size is not the window's, so the shipped one
  /// is cut to the window, or repeated to fill it.
  std::string shippedContent(const Table& one) const {
    std::string content(files::read(shippedFile(one)).value().text());
    const std::size_t count = static_cast<std::size_t>(std::max(pixels(), 0));
    const std::string_view name = one.name;
    // The table dp has one bit for each pixel, rounded up to whole bytes, and the others have two
    // bytes. A window of 32 by 24 has 768 pixels, which makes 96 bytes or 1536.
    const std::size_t bytes = name == "dp" ? (count + 7) / 8 : 2 * count;
    if (!one.perPixel || content.empty() || bytes == 0) return content;
    std::string fitted(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) fitted[i] = content[i % content.size()];
    return fitted;
  }

  std::string& table(const std::string& name) {
    // The shipped content is fitted to the window at a table's first use, so a `window` step
    // further down leaves its size as it was. A name outside kTables, such as kOffsets, starts
    // empty.
    const auto [entry, isNew] = tables_.try_emplace(name);
    for (const Table& one : kTables) {
      if (isNew && name == one.name) entry->second = shippedContent(one);
    }
    return entry->second;
  }

  int pixels() const { return configer_.cropColSize * configer_.cropRowSize; }

  bool spend(int cost) {
    // The last expense may overdraw the budget, after which nothing more is granted. With one
    // set-up at 24000 and frames of 768 pixels at 6768 each, 41 frames fit.
    const bool affordable = budget_ > 0;
    if (affordable) budget_ -= cost;
    return affordable;
  }

  /// Only the image window is drawn.
  Data nextFrame() {
    const int width = configer_.frameWidth;
    std::vector<std::uint16_t> frame(std::max<std::size_t>(width * configer_.frameHeight, kVTempSample + 1));
    for (int row = 0; row < configer_.cropRowSize; ++row) {
      for (int column = 0; column < configer_.cropColSize; ++column) {
        // Here cropRowStartX counts rows and cropRowStartY columns: with the defaults the window's
        // first pixel is at 8 * 260 + 2 = 2082. A negative position turns into a huge one, so the
        // check against the frame's size drops it too.
        const std::size_t at = (configer_.cropRowStartX + row) * width + configer_.cropRowStartY + column;
        const int spot = row / 6 == 1 && column / 6 == 2 ? scene_.spot : 0;
        const unsigned noise = random_() % (scene_.noise + 1);
        if (at < frame.size()) frame[at] = scene_.level + scene_.slope * (row + column) + spot + noise;
      }
    }
    frame[kVTempSample] = scene_.vTemp;
    return Data::copyOf(frame);
  }

  /// False once the budget is spent.
  bool feed() {
    if (!spend(kFrameOverhead + pixels())) return false;
    TQISPClient::runISPWithRawData(
        nextFrame(), [&](const Data& image, const Data& map, const Data& corrected) {
          // An answer without an image must have its other two parts empty as well. Otherwise each
          // part holds two bytes for a pixel, 1536 for the default window.
          const std::size_t size = image.empty() ? 0 : 2 * pixels();
          require(image.size() == size && map.size() == size && corrected.size() == size,
                  "an answer has the window's size, or is empty");
          client_.fireProtectCheck(map.samples(), corrected.samples());
          lastAnswer_ = {image, map, corrected};
        });
    return true;
  }

  void feedCalibrations() {
    // On the driven clock this returns when the calibration waits for a frame, or is over.
    const auto settle = [] { MainLoop::runFor(std::chrono::nanoseconds(1)); };
    std::atomic<bool> done = false;
    // The marker is queued behind the calibrations, so frames are fed until the queue gets to it
    // or the budget runs out.
    client_.calQueue().async([&done] { done = true; });
    for (settle(); !done && feed();) settle();
    client_.abortCalibrations();
    // This waits until the marker has run, as it writes to `done`, which ends with this function.
    // The abort comes first, because a calibration still waiting for a frame would get no more.
    client_.calQueue().sync([] {});
  }

  TQISPClient& client_ = TQISPClient::ispClient();
  const Path folder_ = scratchDirectory() / "isp";

  /// A small window, since the frames are what takes the time.
  Configer configer_ = {.gainHigh = true,
                        .frameWidth = kSensorWidth,
                        .frameHeight = kSensorHeight,
                        .cropRowStartX = 8,
                        .cropRowStartY = 2,
                        .cropRowSize = 24,
                        .cropColSize = 32};
  Configuration configuration_{true};
  std::vector<Splice> splices_;
  std::map<std::string, std::string> tables_;
  std::vector<std::string> lost_;
  bool talks_ = false;

  Scene scene_;
  // Seeded the same in every Player, so a scenario meets the same noise each time it is played.
  // The comparison in play depends on that.
  std::minstd_rand random_;
  int budget_ = kPixelBudget;
  std::vector<Data> lastAnswer_;
};

enum class Phase { gain, files, running };

struct Verb {
  Phase phase;
  void (Player::*step)(Arguments&);
  VerbShape shape;
};

// Both the player and the mutator take their verbs from here. The argument kinds must stand in the
// order in which the step reads them, or the mutator makes values of the wrong kind, such as a
// number where `fill` wants a table.
const std::vector<Verb>& verbs() {
  using enum Argument;
  using enum Phase;
  static Immortal<std::vector<Verb>> all(std::vector<Verb>{
      {gain, &Player::lowGain, {"low_gain", 1}},
      {files, &Player::window, {"window", 4, {side, side}}},
      {files, &Player::origin, {"origin", 1, {small, side}}},
      {files, &Player::sensor, {"sensor", 1, {side, side}}},
      {files, &Player::set, {"set", 90, {key, json}}},
      {files, &Player::remove, {"remove", 2, {section}}},
      {files, &Player::splice, {"splice", 2, {sample, small, text}}},
      {files, &Player::fill, {"fill", 20, {table, offset, count, sample, offset, offset}}},
      {files, &Player::cut, {"cut", 3, {table, offset}}},
      {files, &Player::lose, {"lose", 2, {table}}},
      {files, &Player::talk, {"talk", 1}},
      {running, &Player::setUp, {"setup", 1}},
      {running, &Player::scene, {"scene", 10, {sample, offset, offset, sample}}},
      {running, &Player::vTemp, {"vtemp", 3, {sample}}},
      {running, &Player::frames, {"frames", 8, {small}}},
      {running, &Player::snr, {"snr", 3, {small}}},
      {running, &Player::stretch, {"stretch", 1, {small}}},
      {running, &Player::dualPlatform, {"dual_platform", 6, {small}}},
      {running, &Player::detail, {"detail", 1, {small}}},
      {running, &Player::zoom, {"zoom", 2, {real}}},
      {running, &Player::levels, {"levels", 2, {side, side}}},
      {running, &Player::conditions, {"conditions", 3, {real, real, real}}},
      {running, &Player::correct, {"correct", 4, {real}}},
      {running, &Player::gains, {"gains", 1, {sample}}},
      {running, &Player::offsets, {"offsets", 1}},
      {running, &Player::deadPixels, {"dead_pixels", 2, {side, side}}},
      {running, &Player::housing, {"housing", 2}},
      {running, &Player::onePoint, {"one_point", 1, {real}}},
      {running, &Player::twoPoints, {"two_points", 1, {real, sample, real}}},
  });
  return *all;
}

void playPhase(Player& player, const std::string& scenario, Phase phase) {
  std::istringstream lines(scenario);
  for (std::string line; std::getline(lines, line);) {
    Arguments arguments(line);
    const std::string name = arguments.word();
    for (const Verb& verb : verbs()) {
      // Lines of another phase are passed over, as are names that no verb has, so any text can be
      // played.
      if (verb.phase == phase && name == verb.shape.name) (player.*verb.step)(arguments);
    }
  }
}

/// The answer to the last frame, if any.
std::vector<Data> answerTo(std::string_view steps) {
  // The added steps give every scenario a set-up at the start and, if the budget allows, two
  // frames at the end.
  const std::string scenario = "setup\n" + std::string(steps) + "\nframes 1\ncorrect 30";
  Player player;
  playPhase(player, scenario, Phase::gain);
  playPhase(player, scenario, Phase::files);
  player.writeFiles();
  playPhase(player, scenario, Phase::running);
  return player.lastAnswer();
}

/// A key that a file lacks keeps the value of the set-up before. This scenario gives each of them one, so
/// that no scenario depends on those before it.
std::string cleanSlate() {
  const Configuration shipped(true);
  std::string steps = "dual_platform 1\n";
  for (const std::string& key : configurationKeys()) {
    if (!shipped.has(key)) steps += "set " + key + " 0\n";
  }
  return steps;
}

}  // namespace

std::vector<VerbShape> verbShapes() {
  std::vector<VerbShape> shapes;
  for (const Verb& verb : verbs()) shapes.push_back(verb.shape);
  return shapes;
}

std::vector<std::string> tableNames() {
  std::vector<std::string> names = {kOffsets};
  for (const Table& table : kTables) names.emplace_back(table.name);
  return names;
}

const std::vector<std::string>& configurationKeys() {
  // The keys come from a survey of one run, made at the first call and then kept. That run must
  // not ask for the keys itself, or this initialisation would be entered again before it is over.
  static Immortal<std::vector<std::string>> keys(
      Configuration::keysAskedFor([] { answerTo("dual_platform 1"); }));
  return *keys;
}

void play(std::string_view scenario) {
  static Immortal<std::string> reset(cleanSlate());
  // Computed before the first given scenario is played, since it is the measure for what follows
  // each of them.
  static Immortal<std::vector<Data>> usual(answerTo(*reset));
  require(!usual->empty() && !usual->front().empty(), "the shipped files give a picture");
  answerTo(scenario);
  require(answerTo(*reset) == *usual, "a set-up from good files undoes whatever came before");
}

}  // namespace talov7::fuzz
