#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "talov7/client/client.hpp"
#include "talov7/platform/queue.hpp"

#pragma GCC visibility push(default)
namespace talov7 {

/// Runs the shutter cycles of the stream: one on request, a plan of them, by its own decision, or around a
/// gain switch. Take it from `KWServiceManager`. Any thread; callbacks may be empty.
class KWCameraService : public std::enable_shared_from_this<KWCameraService> {
 public:
  using Answer = std::function<void(bool)>;

  // The cycle

  /// Freezes the display, closes the shutter (which blocks for 40 ms), measures the offsets, reopens it and
  /// 0.6 s later completes on the main queue and unfreezes. When the shutter does not close, or the stream
  /// ends, the cycle ends at once. `comflict` is called once, on the main queue: with true, and then there is
  /// no completion, when a cycle is running already or burn protection holds the shutter.
  void openShutter(Task completion, Answer comflict);

  /// Whether a cycle is running.
  bool shutterStarting() const;
  void setShutterStarting(bool starting);

  /// A flag for the host, which is held false from the start of a cycle until 2 s after its end.
  bool startBlurrScreenCheck() const { return startBlurrScreenCheck_; }
  void setStartBlurrScreenCheck(bool start) { startBlurrScreenCheck_ = start; }

  // The plan

  /// Replaces the plan by a cycle after each delay in turn. Delays are in seconds; fractions are cut off.
  void startShutterPlanWithDelayTimes(std::vector<double> delayTimes);
  void stopShutterPlan();

  /// One step of the plan: schedules the next one and runs a cycle.
  void excuteShutterPlan();

  /// The delays that follow the pending step.
  std::vector<double> delayTimes() const;
  void setDelayTimes(std::vector<double> delayTimes);

  // The gain switch

  /// Switches the gain, runs a cycle 0.5 s later and starts a plan of 3, 5 and 7 s. Completes on the main
  /// queue, with false when the switch or that cycle failed or the cycle was refused.
  void switchISPGain(bool high, Answer completion, TQClient::Progress progress);

  bool gainSwitching() const { return gainSwitching_; }
  void setGainSwitching(bool switching) { gainSwitching_ = switching; }

  // The automatic decision

  /// For the host to call with each frame's focal-plane reading. It runs a cycle, with `refresh` before and
  /// `end` after it, when one is overdue or the reading has jumped by more than a fifth.
  void autoShutterCheckByFrameRefresh(const Task& refresh, Task end, std::int32_t vTemp);

  /// Forgets the last cycle and the last reading.
  void resetShutterTime();

  /// While true the decision does nothing; setting it to false also does `resetShutterTime`.
  bool freezed() const { return freezed_; }
  void setFreezed(bool freezed);

  /// The last reading (0 for none), and its relative change, which is held once it is above 0.2.
  std::int32_t vTemp() const { return vTemp_; }
  void setVTemp(std::int32_t vTemp) { vTemp_ = vTemp; }
  float vTempChangeRadio() const { return vTempChangeRadio_; }
  void setVTempChangeRadio(float ratio) { vTempChangeRadio_ = ratio; }

  /// The start of the last cycle in seconds since 1970; 0 for none.
  double previousOpenedShutterTimestamp() const { return previousOpenedShutterTimestamp_; }
  void setPreviousOpenedShutterTimestamp(double seconds) { previousOpenedShutterTimestamp_ = seconds; }

  /// The longest and the shortest time between two cycles, in seconds.
  double openedShutterDuration() const { return openedShutterDuration_; }
  void setOpenedShutterDuration(double seconds) { openedShutterDuration_ = seconds; }
  double minOpenedShutterDuration() const { return minOpenedShutterDuration_; }
  void setMinOpenedShutterDuration(double seconds) { minOpenedShutterDuration_ = seconds; }

 private:
  friend class TQClient;
  friend class KWTempResolveService;

  /// Cycles are numbered, so that the late steps of one that was cut short leave its successor alone.
  struct Cycle {
    std::uint64_t number = 0;
    bool restoresBlurCheck = false;
    Answer completion;
  };

  void runCycle(Answer completion, Answer comflict);
  void runCycleAndAnswer(Answer answer);
  void measureOffsets(const Cycle& cycle);
  bool reopenShutter(const Cycle& cycle);
  void endCycle(const Cycle& cycle, bool done);
  bool isCurrent(const Cycle& cycle) const;
  void release(std::uint64_t cycleNumber);
  void cutCycleShort();
  void unfreezeUnlessCycling();

  void scheduleNextStep();
  void switchGain(bool high, bool onlyWhileStreaming, Answer completion, TQClient::Progress progress);

  /// Orders the cycles' shutter pulses.
  const Queue shutterQueue_ = Queue::serial("com.kw.shutterQueue");

  mutable std::mutex mutex_;
  bool shutterStarting_ = false;
  std::uint64_t currentCycle_ = 0;
  std::vector<double> delayTimes_;
  std::optional<Operation> pendingStep_;

  std::atomic<bool> startBlurrScreenCheck_ = false;
  std::atomic<bool> freezed_ = false;
  std::atomic<bool> gainSwitching_ = false;
  std::atomic<std::int32_t> vTemp_ = 0;
  std::atomic<float> vTempChangeRadio_ = 0;
  std::atomic<double> previousOpenedShutterTimestamp_ = 0;
  std::atomic<double> openedShutterDuration_ = 60;
  std::atomic<double> minOpenedShutterDuration_ = 5;
};

}  // namespace talov7
#pragma GCC visibility pop
