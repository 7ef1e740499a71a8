/*
 * Simulates a sensor that host code configures and reads while frames are captured from it.
 * Setters alter the conditions under a mutex and clear a flag, so the next frame prepares the
 * detector afresh. A capture runs on a serial queue: it advances the scene's animation, passes the
 * scene through the optics and reads the detector out. The mutex is held there just long enough to
 * take a pending scene or prepare the detector, never while the animation runs.
 */
#include "talov7/sim/sensor.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "area.hpp"
#include "detector.hpp"
#include "factory.hpp"
#include "talov7/platform/queue.hpp"

namespace talov7::sim {
namespace {

/// The thermometer's range.
constexpr double kColdestFocalPlane = -60;
constexpr double kHottestFocalPlane = 120;

/// A scene with its animation and its own time. Only the capture queue touches one once it is set.
struct Stage {
  Scene scene;
  Animation animation;
  Duration time{};
};

}  // namespace

struct Sensor::State {
  explicit State(std::uint32_t cameraSeed)
      : seed(cameraSeed),
        asMade(seed),
        conditions{asMade},
        ageingRandom(seed, Random::Use::ageing),
        detector(seed) {}

  template <typename Change>
  void change(Change apply) {
    std::lock_guard lock(mutex);
    apply(conditions);
    // The next readOut() sees this and prepares the detector again, however many changes came in
    // between.
    prepared = false;
  }

  // Takes no lock itself, because its callers already hold the mutex and a std::mutex must not be
  // locked twice by one thread.
  std::optional<Gain> gain() const { return powered ? conditions.registers.gain() : std::nullopt; }

  /// The default scene is painted only when nobody has set another before the first frame.
  Area lookAtScene(Duration period) {
    std::unique_lock lock(mutex);
    std::unique_ptr<Stage> next = std::move(nextStage);
    lock.unlock();
    if (!next && !stage) next = std::make_unique<Stage>(Stage{room(), wavingHand()});
    const bool isNew = next != nullptr;
    if (isNew) stage = std::move(next);
    // The animation gets the time before this frame's period is added: with 40 ms periods it sees
    // 0, 0.04 and 0.08 s.
    if (stage->animation) stage->animation(toSeconds(stage->time), stage->scene);
    stage->time += period;
    // A scene without an animation goes through the optics once, when it is new; later frames
    // reuse that result.
    return isNew || stage->animation ? optics.look(stage->scene) : Area{};
  }

  Data readOut(Area changed) {
    std::unique_lock lock(mutex);
    // Asked again although capture() has asked, since the power or the registers may have changed
    // while the animation ran.
    const std::optional<Gain> selected = gain();
    if (!selected) return {};
    if (!std::exchange(prepared, true)) {
      detector.prepare(conditions, *selected);
      // New conditions can alter pixels where the scene stood still, so the area that the optics
      // reported is not enough.
      changed = kWholeImage;
    }
    lock.unlock();
    detector.expose(optics, changed);
    return Data::makeSamples(kFrameWidth * kFrameHeight,
                             [&](std::span<std::uint16_t> frame) { detector.readOut(optics, frame); });
  }

  // Members initialise in order of declaration: seed must precede asMade, and asMade must precede
  // conditions, which start as a copy of it.
  const std::uint32_t seed;
  const Specimen asMade;

  std::mutex mutex;
  Conditions conditions;
  Random ageingRandom;
  bool powered = false;
  bool prepared = false;
  std::unique_ptr<Stage> nextStage;

  /// A queue guards these instead of the mutex, because the host's animation runs among them.
  Queue captureQueue = Queue::serial("talov7.sim.capture");
  std::unique_ptr<Stage> stage;
  Optics optics;
  Detector detector;
};

Sensor::Sensor(std::uint32_t seed) : state_(std::make_unique<State>(seed)) {}

Sensor::~Sensor() = default;

void Sensor::setScene(Scene scene, Animation animation) {
  auto stage = std::make_unique<Stage>(Stage{std::move(scene), std::move(animation)});
  std::lock_guard lock(state_->mutex);
  // The lock was declared last and is released first, so a replaced stage, with the host's
  // animation in it, is destroyed outside the mutex.
  state_->nextStage.swap(stage);
}

void Sensor::setFocalPlaneCelsius(double celsius) {
  // A NaN would pass through std::clamp, as its comparisons are all false, and then reach the
  // rounding in Thermometer::reading().
  if (std::isnan(celsius)) return;
  state_->change([&](Conditions& conditions) {
    conditions.focalPlaneCelsius = std::clamp(celsius, kColdestFocalPlane, kHottestFocalPlane);
  });
}

void Sensor::setNoise(double pixels, double stripes) {
  state_->change([&](Conditions& conditions) {
    conditions.pixelNoise = static_cast<float>(pixels);
    conditions.stripeNoise = static_cast<float>(stripes);
  });
}

void Sensor::age(const Ageing& ageing) {
  // Ageing adds to what earlier calls did, and the mutex also guards the random sequence it draws
  // from.
  state_->change([&](Conditions& conditions) { conditions.specimen.age(ageing, state_->ageingRandom); });
}

void Sensor::setShutterOpen(bool open) {
  state_->change([&](Conditions& conditions) { conditions.shutterOpen = open; });
}

bool Sensor::isShutterOpen() const {
  std::lock_guard lock(state_->mutex);
  return state_->conditions.shutterOpen;
}

void Sensor::setPowered(bool powered) {
  state_->change([&](Conditions& conditions) {
    // Registers are lost when the power really changes; switching on a powered sensor keeps them.
    if (std::exchange(state_->powered, powered) != powered) conditions.registers = Registers();
  });
}

bool Sensor::isPowered() const {
  std::lock_guard lock(state_->mutex);
  return state_->powered;
}

void Sensor::writeRegisters(std::uint16_t address, std::span<const std::uint8_t> values) {
  state_->change([&](Conditions& conditions) {
    for (const std::uint8_t value : values) conditions.registers.write(address++, value);
  });
}

std::vector<std::uint8_t> Sensor::readRegisters(std::uint16_t address, std::size_t count) const {
  std::lock_guard lock(state_->mutex);
  const Conditions& conditions = state_->conditions;
  const std::uint16_t reading = conditions.specimen.thermometer.reading(conditions.focalPlaneCelsius);
  std::vector<std::uint8_t> values(count);
  for (std::uint8_t& value : values) {
    // Two read-only numbers, low byte first, lie over the register file.
    const std::size_t inReading = address - Registers::kFocalPlaneReading;
    // An address below the start of a number becomes a huge size_t, so one comparison excludes
    // both sides.
    const std::size_t inId = address - Registers::kSensorId;
    if (inReading < sizeof reading) {
      // For a reading of 0x1A44, index 0 gives 0x44 and index 1 gives 0x1A.
      value = static_cast<std::uint8_t>(reading >> 8 * inReading);
    } else if (inId < sizeof state_->seed) {
      value = static_cast<std::uint8_t>(state_->seed >> 8 * inId);
    } else {
      value = conditions.registers[address];
    }
    ++address;
  }
  return values;
}

void Sensor::bringUp(Gain gain) {
  const Trims& trims = state_->asMade.trims(gain);
  const std::pair<std::uint16_t, int> settings[] = {
      {Registers::kClock, 1},
      {Registers::kIntegration,
       gain == Gain::high ? Registers::kHighGainIntegration : Registers::kLowGainIntegration},
      {Registers::kAdcGain, trims.adcGain},
      {Registers::kLdoTrim, trims.ldo},
      {Registers::kUseConstantCode, 1},
      {Registers::kConstantCode, kNeutralCode},
      {Registers::kOutput, Registers::kOutputOn},
  };
  // Must come before the writes, because switching on resets the registers.
  setPowered(true);
  state_->change([&](Conditions& conditions) {
    for (const auto& [address, value] : settings) {
      conditions.registers.write(address, static_cast<std::uint8_t>(value));
    }
  });
}

std::optional<Gain> Sensor::gain() const {
  std::lock_guard lock(state_->mutex);
  return state_->gain();
}

Data Sensor::capture(Duration period) {
  Data frame;
  // Without a gain the queue is not entered, so the frame stays empty and the scene's time stands
  // still.
  if (gain()) state_->captureQueue.sync([&] { frame = state_->readOut(state_->lookAtScene(period)); });
  return frame;
}

std::vector<Pixel> Sensor::deadPixels() const {
  std::lock_guard lock(state_->mutex);
  std::vector<Pixel> pixels;
  forEachPixel(kWholeImage, [&](int x, int y) {
    if (state_->conditions.specimen.isDead(frameIndex(x, y))) pixels.push_back({x, y});
  });
  return pixels;
}

Data Sensor::factoryTable(Table table, Gain gain) const {
  // Needs no lock, as asMade is const; ageing the sensor leaves its factory tables as they were.
  return Data::copyOf(calibrate(state_->asMade, table, gain));
}

bool Sensor::writeFactoryTables(Gain gain, const Path& folder) const {
  // Stops at the first failure, and the tables replaced before it stay in the folder.
  return files::ensureDirectory(folder) &&
         std::all_of(std::begin(kTablePlaces), std::end(kTablePlaces), [&](const TablePlace& place) {
           return files::replace(folder / place.fileName, factoryTable(place.table, gain).bytes());
         });
}

}  // namespace talov7::sim
