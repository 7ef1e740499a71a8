#pragma once

#include <gmock/gmock.h>

#include <deque>

#include "camera/packets.hpp"
#include "harness/harness.hpp"
#include "platform/guarded.hpp"
#include "talov7/camera/camera.hpp"
#include "talov7/platform/accessory.hpp"

namespace talov7::test {

/// The answer that never comes.
inline const Bytes kSilence;

/// An accessory that records the packets it gets and answers what the test tells it to, right or wrong.
class ScriptedAccessory final : public Accessory,
                                public AccessorySession,
                                public std::enable_shared_from_this<ScriptedAccessory> {
 public:
  std::vector<std::string> protocolStrings() const override { return {protocol}; }
  std::shared_ptr<AccessorySession> makeSession(const std::string&) override {
    return givesSessions ? shared_from_this() : nullptr;
  }

  /// The answers to the next commands. Once they are used up, every command succeeds.
  void script(const std::vector<Bytes>& answers) {
    state_.with([&](State& state) { state.answers.assign(answers.begin(), answers.end()); });
  }

  /// Makes the bytes the result of one read.
  void send(const Bytes& read) {
    if (read.empty()) return;
    const Events events = state_.with([&](State& state) {
      state.reads.push_back(read);
      return state.events;
    });
    if (events.bytesAvailable) events.bytesAvailable();
  }

  /// How many bytes a write takes at most; nothing makes it fail.
  void setRoom(std::optional<std::size_t> room) {
    room_.set(room);
    if (const auto signal = state_.get().events.spaceAvailable) signal();
  }

  /// The packets since the previous call.
  std::vector<Bytes> takePackets() {
    return state_.with([](State& state) { return std::exchange(state.packets, {}); });
  }

  std::string protocol = kCameraProtocolString;
  bool givesSessions = true;

 private:
  struct State {
    Events events;
    Bytes partial;
    std::vector<Bytes> packets;
    std::deque<Bytes> answers;
    std::deque<Bytes> reads;
  };

  static Bytes success(const Bytes& command) {
    switch (command[1]) {
      case 0x02:
        return command[2] == 1 ? statusBlock() : ack();
      case 0x03:
      case 0x05:
        return table({});
      case 0x07:
        return command[2] == 0 ? readBlock(ramp(command[5], command[4])) : statusBlock();
      case 0x19:
        return readBlock(ramp(command[5], command[4]));
      case 0x01:
      case 0x10:
      case 0x18:
      case 0x1A:
      case 0x1B:
        return statusBlock();
      default:
        return ack();
    }
  }

  void open(Events events) override {
    state_.with([&](State& state) { state.events = std::move(events); });
  }

  void close() override {
    state_.with([](State& state) {
      state.events = {};
      state.reads.clear();
    });
  }

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    return state_.with([&](State& state) -> std::size_t {
      if (state.reads.empty()) return 0;
      const Bytes next = std::move(state.reads.front());
      state.reads.pop_front();
      std::copy(next.begin(), next.end(), buffer.begin());
      return next.size();
    });
  }

  std::optional<std::size_t> write(std::span<const std::uint8_t> bytes) override {
    const auto room = room_.get();
    if (room.value_or(0) == 0) return room;
    bytes = bytes.first(std::min(*room, bytes.size()));
    send(state_.with([&](State& state) {
      state.partial.insert(state.partial.end(), bytes.begin(), bytes.end());
      if (state.partial.size() < state.partial[0]) return kSilence;
      state.packets.push_back(std::exchange(state.partial, {}));
      if (state.answers.empty()) return success(state.packets.back());
      Bytes answer = std::move(state.answers.front());
      state.answers.pop_front();
      return answer;
    }));
    return bytes.size();
  }

  Guarded<State> state_;
  Guarded<std::optional<std::size_t>> room_{255};
};

/// An open session with a scripted accessory, in driven time.
class ScriptedSession : public testing::Test {
 protected:
  void SetUp() override {
    Clock::drive();
    TQISPCamera::setConfiger(std::nullopt);
    accessories::connect(accessory);
    ASSERT_EQ(TQISPCamera::openSession(nullptr), 0);
    accessory->takePackets();
  }

  const std::shared_ptr<ScriptedAccessory> accessory = std::make_shared<ScriptedAccessory>();
  QVCameraController& kit = QVCameraController::sharedController();
  TQISPCamera& camera = TQISPCamera::camera();
  std::optional<Error> error;
};

/// How long the work takes on the platform clock.
inline Duration timeOf(const Task& work) {
  const auto start = Clock::now();
  work();
  return Clock::now() - start;
}

}  // namespace talov7::test
