// The soak: seeded bursts of everything that a host and its user can do, from several threads at once. The
// seed fixes the operations and their moments; how the threads of a burst interleave is up to the machine.
// TALOV7_SOAK_SEED, TALOV7_SOAK_OPERATIONS and TALOV7_SOAK_FRAMES choose another run or a longer one.

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "client/fixture.hpp"
#include "client/flash_layout.hpp"
#include "platform/text.hpp"
#include "talov7/platform/app.hpp"
#include "talov7/platform/sandbox.hpp"

// The sanitisers bring their own allocator, of which `mallinfo2` knows nothing.
extern "C" [[gnu::weak, gnu::visibility("default")]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace talov7::test {
namespace {

constexpr std::size_t kOperationsPerRound = 50;

/// In driven time. An operation may queue behind many commands that each time out.
constexpr Duration kPatience = 120s;

/// The allocator and the database keep caches, and a rare pile-up of operations needs a few more threads.
constexpr std::size_t kHeapSlack = 1 << 20;
constexpr std::size_t kThreadSlack = 6;

std::size_t setting(const char* variable, std::size_t otherwise) {
  const char* text = std::getenv(variable);
  return text != nullptr ? std::stoul(text) : otherwise;
}

/// What the process holds.
struct Footprint {
  std::size_t heapBytes = 0;
  std::size_t threads = 0;
  std::size_t openFiles = 0;

  static Footprint now() {
    const auto entries = [](const char* folder) {
      return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    };
    const bool sanitised = __sanitizer_get_current_allocated_bytes != nullptr;
    return {sanitised ? __sanitizer_get_current_allocated_bytes() : mallinfo2().uordblks + mallinfo2().hblkhd,
            entries("/proc/self/task"), entries("/proc/self/fd")};
  }
};

/// Knows which operations have not ended, and keeps the latest events for the report of a failure.
class Journal {
 public:
  /// Gives what ends the operation, to be called exactly once.
  Task begin(const std::string& name) {
    std::lock_guard lock(mutex_);
    const std::size_t number = ++begun_;
    open_[number] = Clock::now();
    write(number, name);
    return [this, number] { end(number); };
  }

  std::size_t begun() const {
    std::lock_guard lock(mutex_);
    return begun_;
  }

  bool allEnded() const {
    std::lock_guard lock(mutex_);
    return open_.empty();
  }

  std::optional<std::size_t> overdue() const {
    std::lock_guard lock(mutex_);
    if (open_.empty() || Clock::now() - open_.begin()->second < kPatience) return std::nullopt;
    return open_.begin()->first;
  }

  std::string latest() const {
    std::lock_guard lock(mutex_);
    std::string text = "The latest operations:\n";
    for (const std::string& line : lines_) text += line;
    return text;
  }

 private:
  void end(std::size_t number) {
    std::lock_guard lock(mutex_);
    EXPECT_EQ(open_.erase(number), 1U) << "#" << number << " completed twice";
    write(number, "ended");
  }

  void write(std::size_t number, const std::string& event) {
    lines_.push_back(formatText("%10.3f #%zu %s\n", toSeconds(Clock::now() - start_), number, event.c_str()));
    if (lines_.size() > 4 * kOperationsPerRound) lines_.pop_front();
  }

  const Clock::TimePoint start_ = Clock::now();
  mutable std::mutex mutex_;
  std::size_t begun_ = 0;
  std::map<std::size_t, Clock::TimePoint> open_;
  std::deque<std::string> lines_;
};

/// Lets operations meet the frames, which in driven time they would otherwise always miss.
class FrameHook : public TQISPImageHandleInterface {
 public:
  /// Returns when the next frame sets out for the ISP, or when none seems to come.
  void awaitRawFrame() {
    std::unique_lock lock(mutex_);
    arrived_ = false;
    changed_.waitFor(lock, 50ms, [this] { return arrived_; });
  }

  /// Runs the task inside the next picture's callback, or elsewhere when there is no picture for a while.
  void inNextPicture(Task task) {
    const Operation operation(std::move(task));
    waiting_.with([&](auto& waiting) { waiting.push_back(operation); });
    Queue::global().after(100ms, [operation] { operation.run(); });
  }

  void didReceivedImageData(const Data&) override {
    std::lock_guard lock(mutex_);
    arrived_ = true;
    changed_.notifyAll();
  }

  void didReceivedSolvedImage(const Image&, const Data&, const Data&, const Data&, const Data&) override {
    for (const Operation& operation : waiting_.with([](auto& waiting) { return std::exchange(waiting, {}); }))
      operation.run();
  }

 private:
  std::mutex mutex_;
  Condition changed_;
  bool arrived_ = false;
  Guarded<std::vector<Operation>> waiting_;
};

/// One go at an action: the numbers that it draws, and the callback that ends it.
class Turn {
 public:
  Turn(std::uint32_t seed, Task end) : random_(seed), end_(std::move(end)) {}

  int below(std::size_t bound) { return static_cast<int>(random_() % bound); }
  bool oneIn(std::size_t count) { return below(count) == 0; }
  Point point() { return {double(below(sim::kImageWidth)), double(below(sim::kImageHeight))}; }

  template <typename T>
  T oneOf(std::initializer_list<T> choices) {
    return choices.begin()[below(choices.size())];
  }

  /// For an operation that completes later; any other ends when its action returns.
  auto completion() {
    return [end = std::exchange(end_, nullptr)](const auto&...) { end(); };
  }

  void finish() const {
    if (end_) end_();
  }

 private:
  std::mt19937 random_;
  Task end_;
};

struct Action {
  const char* name;
  int weight;
  std::function<void(Turn&)> run;
  bool mainThreadOnly = false;
};

class Soak : public ClientTest {
 protected:
  Soak() {
    client.addParamObserver(hook);
    for (const auto& group : {streamActions(), worldActions(), hostActions()}) {
      for (const Action& action : group) lots.insert(lots.end(), action.weight, action);
    }
    watchForHangs();
  }

  ~Soak() override { watchdog.get()->cancel(); }

  std::vector<Action> streamActions() {
    return {
        {"start", 8, [this](Turn& turn) { client.startStream(turn.completion()); }},
        {"stop", 2, [this](Turn& turn) { client.stopStream(turn.completion()); }},
        {"switch gain", 2,
         [this](Turn& turn) { cameraService->switchISPGain(turn.oneIn(2), turn.completion(), nullptr); }},
        {"switch the camera's gain", 1,
         [this](Turn& turn) { client.cameraSetGainMode(turn.oneIn(2), turn.completion()); }},
        {"shutter cycle", 5,
         [this](Turn& turn) {
           const auto end = turn.completion();
           cameraService->openShutter(end, [end](bool refused) {
             if (refused) end();
           });
         }},
        {"shutter plan", 1,
         [this](Turn& turn) { turn.oneIn(2) ? client.startShutterPlan() : client.stopShutterPlan(); }},
        {"end burn protection", 1, [this](Turn&) { client.resetFireProjecting(); }},
        {"measure a low point", 1,
         [this](Turn& turn) { client.secondCalibrationWithDoubleLowPoint(30, turn.completion()); }},
        {"clear the calibration", 1,
         [this](Turn& turn) {
           client.clearCalibrationDataWithCompletion([this, end = turn.completion()](bool ok, const auto&) {
             if (!ok) rewriteFailed = true;
             end();
           });
         }},
        {"read registers", 1, [this](Turn&) { client.getVendorRegisters(400, 16, nullptr); }},
    };
  }

  std::vector<Action> worldActions() {
    const auto hide = [](Turn& turn) {
      app::enterBackground();
      Queue::main().after(turn.oneOf<Duration>({0ms, 30ms, 700ms}), [end = turn.completion()] {
        app::enterForeground();
        end();
      });
    };
    const auto replug = [this](Turn& turn) {
      camera->unplug();
      cable.after(turn.oneOf<Duration>({0ms, 30ms, 700ms}), [this, end = turn.completion()] {
        camera->plugIn();
        end();
      });
    };
    const auto failCommand = [this](Turn& turn) {
      using enum sim::Failure;
      camera->inject({.failure = turn.oneOf({noAnswer, badStatus, malformedAnswer, writeError}),
                      .skip = std::size_t(turn.below(turn.oneOf({4, 80})))});
    };
    const auto changeScene = [this](Turn& turn) {
      sim::Scene scene({turn.oneOf({10.0F, 60.0F, 250.0F})});
      if (turn.oneIn(4)) scene.fillDisc({150, 100}, 7, sim::kSun);
      camera->sensor().setScene(scene);
      camera->sensor().setFocalPlaneCelsius(20 + turn.below(25));
    };
    return {
        {"background", 2, hide, /*mainThreadOnly=*/true},
        {"unplug", 2, replug},
        {"fail a command", 1, failCommand},
        {"break frames", 1, [this](Turn& turn) { camera->breakFrames(1 + turn.below(3)); }},
        {"change the scene", 3, changeScene},
    };
  }

  std::vector<Action> hostActions() {
    const auto setPicture = [this](Turn& turn) {
      client.setV_brightness(turn.below(256));
      client.setV_contrast(turn.below(256));
      client.setCurrentPseudoMode(TQPseudoMode(turn.below(11)));
      client.setMinTemp(float(turn.below(40)));
      client.setIrRotationType(TQIRRotationType(turn.below(4)));
      client.setMirrorIR(turn.oneIn(2));
    };
    const auto setSurroundings = [this](Turn& turn) {
      client.setV_emissivity(turn.oneOf({0.5F, 0.95F, 1.0F}));
      client.setV_target_distance(turn.oneOf({0.25F, 5.0F}));
      client.setV_environmental_temperature(float(turn.below(40)));
    };
    const auto setAutomation = [this](Turn& turn) {
      client.setEnableFireProtect(turn.oneIn(2));
      client.setEnableAutoGain(!turn.oneIn(4));
      // Streams here seldom last the ten seconds that an automatic switch takes.
      automation->setGainSwitchStartFrameCount(125);
      automation->autoGainAutoSwitch().setMaxOpenCount(10);
    };
    const auto query = [this](Turn& turn) {
      const Data map = client.shotTempBuffer();
      const Point from = turn.point();
      const Point to = turn.point();
      EXPECT_TRUE(client.getPointTempWithImagePoint(from, 256, 192, map.samples()));
      client.getLineTempWithImageStartPoint(from, to, 256, 192, map.samples());
      client.getRectTempWithImageStartPoint(from, to, 256, 192, map.samples());
    };
    const auto capture = [this](Turn&) {
      const std::optional<Frame> frame = host->heard.get().frame;
      if (!frame) return;
      client.takeShotByImage(frame->image, [](const std::optional<Path>& photo) {
        EXPECT_TRUE(photo && files::exists(*photo)) << "a photo was lost";
      });
    };
    return {
        {"set the picture", 6, setPicture},
        {"set the surroundings", 6, setSurroundings},
        {"set the automation", 3, setAutomation},
        {"query", 10, query},
        {"capture", 3, capture},
    };
  }

  /// Hands a random action to a random thread.
  void launch() {
    const Action& action = lots[dice.below(lots.size())];
    const std::size_t place = action.mainThreadOnly ? 0 : dice.below(threads.size() + 1);
    const bool inPicture = place == threads.size();
    const Task end =
        journal.begin(action.name + (" in " + (inPicture ? "a picture" : threads[place].label())));
    const Task task = [&action, end, seed = dice.below(1 << 30)] {
      Turn turn(seed, end);
      action.run(turn);
      turn.finish();
    };
    inPicture ? hook->inNextPicture(task) : threads[place].async(task);
  }

  /// A round's bursts. The pauses between them fall inside a pulse, a start or a cycle, or outlast them all.
  void stir() {
    const std::size_t last = journal.begun() + kOperationsPerRound;
    inParallel(1, [&](int) {
      while (journal.begun() < last) {
        if (dice.oneIn(2)) hook->awaitRawFrame();
        for (int count = 1 + dice.below(4); count > 0 && journal.begun() < last; --count) launch();
        Clock::sleep(1ms * dice.below(dice.oneOf({1, 60, 300, 2000, 7000})));
      }
    });
  }

  /// Takes the troubles away, and waits until the SDK has finished all that it was asked for or began itself.
  void calmDown() {
    ASSERT_TRUE(runUntil([&] { return journal.allEnded(); }, 2 * kPatience));
    camera->clearFaults();
    client.setEnableAutoGain(false);
    client.setEnableFireProtect(false);
    client.setV_emissivity(1);
    client.setV_target_distance(0.25F);
    client.setV_environmental_temperature(25);
    settle();
    ASSERT_TRUE(runUntil([&] {
      client.stopShutterPlan();
      return !cameraService->shutterStarting() && !cameraService->gainSwitching() &&
             !automation->isGainSwitching() && !client.frozenImage();
    })) << "a shutter cycle or a gain switch never ends";
    client.stopShutterPlan();
    automation->resetFireProject();
  }

  /// A plug pulled between an erase and its write loses the tables, but never unnoticed.
  void mendFlash() {
    const bool failureReported = rewriteFailed.exchange(false);
    if (temperatureTables() == factoryTables) return;
    EXPECT_TRUE(failureReported) << "the flash has changed without a word";
    const auto [address, length] = flash::kTemperatureBlocks;
    for (std::size_t offset = 0; offset < length; offset += flash::kEraseBlockSize)
      camera->flash().eraseBlock(address + offset);
    camera->flash().write(address, factoryTables.bytes());
    files::remove(sandbox::documents() / "flash_data");
  }

  void expectRightTemperatures() {
    const float celsius = float(20 + dice.below(80));
    camera->sensor().setScene(sim::Scene({celsius}));
    ASSERT_TRUE(shutterCycle());
    EXPECT_NEAR(measure(), celsius, TQClient::gainStatus() ? 0.5 : 2);
  }

  void playRound() {
    client.startStream(nullptr);
    stir();
    ASSERT_NO_FATAL_FAILURE(calmDown());
    mendFlash();
    ASSERT_TRUE(start());
    expectRightTemperatures();
    ASSERT_TRUE(stop());
    camera->takeCommands();
  }

  /// A stuck thread cannot be joined, so a hang ends the process, in a way that a debugger stops at.
  void watchForHangs() {
    if (const auto number = journal.overdue()) {
      std::fprintf(stderr, "%s#%zu hangs\n", journal.latest().c_str(), *number);
      std::abort();
    }
    const Operation next([this] { watchForHangs(); });
    watchdog.set(next);
    Queue::global().after(kPatience / 4, [next] { next.run(); });
  }

  Data temperatureTables() {
    return camera->flash().read(flash::kTemperatureBlocks.address, flash::kTemperatureBlocks.length);
  }

  const std::size_t seed = setting("TALOV7_SOAK_SEED", 1);
  Turn dice{static_cast<std::uint32_t>(seed), nullptr};
  Journal journal;
  std::vector<Action> lots;  ///< Each action as often as its weight says.
  const std::array<Queue, 4> threads = {Queue::main(), Queue::serial("thread 1"), Queue::serial("thread 2"),
                                        Queue::serial("thread 3")};
  const Queue cable = Queue::serial("cable");
  const std::shared_ptr<FrameHook> hook = std::make_shared<FrameHook>();
  Guarded<std::optional<Operation>> watchdog;
  const Data factoryTables = temperatureTables();
  std::atomic<bool> rewriteFailed = false;
};

TEST_F(Soak, NothingHangsOrGrowsAndTemperaturesAreRightAfterEveryRound) {
  const std::size_t operations = setting("TALOV7_SOAK_OPERATIONS", 100);
  const std::size_t frames = setting("TALOV7_SOAK_FRAMES", 0);
  SCOPED_TRACE("TALOV7_SOAK_SEED=" + std::to_string(seed));

  std::vector<Footprint> footprints;
  while (journal.begun() < operations || std::size_t(host->heard.get().rawFrames) < frames) {
    playRound();
    ASSERT_FALSE(HasFailure()) << journal.latest();
    footprints.push_back(Footprint::now());
  }

  // The first half fills the caches and the pool of threads.
  const Footprint& halfway = footprints.at((footprints.size() - 1) / 2);
  const Footprint& last = footprints.back();
  std::printf("%zu operations, %d frames; heap %zu KiB halfway, %zu KiB at the end; %zu threads\n",
              journal.begun(), host->heard.get().rawFrames, halfway.heapBytes / 1024, last.heapBytes / 1024,
              last.threads);
  EXPECT_LE(last.heapBytes, halfway.heapBytes + kHeapSlack);
  EXPECT_LE(last.threads, halfway.threads + kThreadSlack);
  EXPECT_LE(last.openFiles, halfway.openFiles);
}

}  // namespace
}  // namespace talov7::test
