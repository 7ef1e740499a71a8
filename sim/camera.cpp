#include "talov7/sim/camera.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <numeric>
#include <utility>

#include "firmware.hpp"
#include "outbox.hpp"
#include "random.hpp"
#include "talov7/platform/queue.hpp"

namespace talov7::sim {
namespace {

constexpr std::size_t kLogLength = 8192;
constexpr std::size_t kOversizedAnswer = 8193;

/// With this many bytes unread, about eight frames, the camera skips frames until the reader catches up.
constexpr std::size_t kBacklogLimit = 850'000;

struct Faults {
  std::vector<Fault> commands;
  bool outputFull = false;
  bool sessionsRefused = false;
  std::size_t writeSize = 0;
  std::size_t framesToBreak = 0;

  /// Counts the command, and gives the fault that strikes it.
  std::optional<Fault> strike(const ReceivedCommand& received) {
    std::optional<Fault> struck;
    for (Fault& fault : commands) {
      if (fault.command && fault.command != received.command) continue;
      if (fault.address && fault.address != received.address()) continue;
      if (fault.skip > 0) {
        --fault.skip;
      } else {
        --fault.count;
        if (!struck) struck = fault;
      }
    }
    std::erase_if(commands, [](const Fault& fault) { return fault.count == 0; });
    return struck;
  }
};

}  // namespace

std::uint32_t ReceivedCommand::address() const {
  const auto number = [this](std::size_t start, std::size_t size) {
    return packet.size() < start + size ? 0 : bigEndian(ByteSpan(packet).subspan(start, size));
  };
  switch (command) {
    case Command::flashWrite:
    case Command::flashRead:
    case Command::flashErase:
      return number(2, 3);
    case Command::writeRegisterByte:
    case Command::writeRegisterWord:
    case Command::writeRegisters:
    case Command::readRegisters:
      return number(2, 2);
    case Command::smallFlash:
      return number(3, 2);
    default:
      return 0;
  }
}

/// Sessions and timers share it with the camera, so any of them may go first.
struct Camera::State : std::enable_shared_from_this<State> {
  explicit State(std::uint32_t seed)
      : sensor(seed), firmware(sensor, outbox, seed), garbage(seed, Random::Use::garbage) {}

  template <typename Work>
  auto locked(Work work) {
    std::lock_guard lock(mutex);
    return work();
  }

  /// Does the work under the mutex, and afterwards tells the session what it has brought about.
  template <typename Work>
  void update(Work work) {
    std::unique_lock lock(mutex);
    const bool wasFull = faults.outputFull;
    // Callbacks that the work drops must not be destroyed under the mutex: they may own the session.
    const auto formerListener = events;
    work();
    pace();
    const auto listener = events;
    const bool hasBytes = outbox.size() > 0;
    const bool hasNewSpace = wasFull && !faults.outputFull;
    lock.unlock();
    if (!listener) return;
    if (hasBytes && listener->bytesAvailable) listener->bytesAvailable();
    if (hasNewSpace && listener->spaceAvailable) listener->spaceAvailable();
  }

  /// A frame of a paced run is dropped when that run has ended during its exposure.
  Data step(std::optional<std::uint64_t> run = std::nullopt) {
    const auto period =
        locked([&] { return firmware.isStreaming() ? std::optional(firmware.framePeriod()) : std::nullopt; });
    Data frame = period ? sensor.capture(*period) : Data();
    if (frame.empty()) return {};
    update([&] {
      frame = firmware.oriented(frame);
      if ((run && run != pacingRun) || !send(frame)) frame = {};
    });
    return frame;
  }

  void tick(std::uint64_t run, Clock::TimePoint due) {
    if (locked([&] { return run == pacingRun && outbox.size() < kBacklogLimit; })) step(run);
    locked([&] {
      // After a delay the rhythm starts afresh instead of catching up in a burst.
      const Clock::TimePoint now = Clock::now();
      if (run == pacingRun) schedule(now - due < firmware.framePeriod() ? due : now);
    });
  }

  // The caller of each of the following holds the mutex.

  /// Starts or ends the chain of timers when the stream or the stepping has changed.
  void pace() {
    const bool wanted = firmware.isStreaming() && !stepped;
    if (std::exchange(pacing, wanted) == wanted) return;
    ++pacingRun;
    if (wanted) schedule(Clock::now());
  }

  void schedule(Clock::TimePoint previous) {
    const Clock::TimePoint due = previous + firmware.framePeriod();
    queue.after(std::max(due - Clock::now(), Duration::zero()),
                [weak = weak_from_this(), run = pacingRun, due] {
                  if (const auto state = weak.lock()) state->tick(run, due);
                });
  }

  bool send(const Data& frame) {
    if (!firmware.isStreaming() || frame.size() % 2 != 0) return false;
    const bool broken = faults.framesToBreak > 0;
    if (broken) --faults.framesToBreak;
    firmware.sendFrame(frame.bytes(), broken);
    ++framesSent;
    return true;
  }

  void endSession() {
    session = nullptr;
    events = nullptr;
    inbox.clear();
    outbox.clear();
    firmware.stopStream();
  }

  void losePower() {
    unplugged = true;
    endSession();
    firmware.losePower();
  }

  /// False when the write is to fail.
  bool receive(ByteSpan bytes) {
    inbox.insert(inbox.end(), bytes.begin(), bytes.end());
    while (!inbox.empty() && inbox.size() >= inbox[0]) {
      const auto end = inbox.begin() + std::max<int>(inbox[0], 1);
      Bytes packet(inbox.begin(), end);
      inbox.erase(inbox.begin(), end);
      if (packet.size() < 2) {
        outbox.sendPackets(statusPacket(Status::zeroLength));
      } else if (!handle(record(std::move(packet)))) {
        return false;
      }
    }
    return true;
  }

  const ReceivedCommand& record(Bytes packet) {
    const std::uint8_t code = packet[1];
    ++commandCounts[code];
    if (log.size() == kLogLength) log.pop_front();
    log.push_back({Command{code}, std::move(packet), Clock::now()});
    return log.back();
  }

  bool handle(const ReceivedCommand& received) {
    const std::optional<Fault> fault = faults.strike(received);
    if (!fault) {
      firmware.execute(received.packet);
      return true;
    }
    switch (fault->failure) {
      case Failure::badStatus:
        firmware.refuse(received.packet, statusPacket(Status{fault->status}));
        break;
      case Failure::malformedAnswer: {
        Bytes answer = statusPacket(Status::ok);
        ++answer[0];
        firmware.refuse(received.packet, std::move(answer));
        break;
      }
      case Failure::oversizedAnswer:
        firmware.refuse(received.packet, Bytes(kOversizedAnswer));
        break;
      case Failure::unplug:
        // The SDK closes its session on the thread that disconnects, and would wait for this very write.
        losePower();
        Queue::global().async([camera = owner.lock()] { accessories::disconnect(camera); });
        break;
      case Failure::noAnswer:
      case Failure::writeError:
        break;
    }
    return fault->failure != Failure::writeError;
  }

  std::weak_ptr<Camera> owner;
  const Queue queue = Queue::serial("talov7.sim.frames");
  Sensor sensor;

  std::mutex mutex;
  Bytes inbox;
  Outbox outbox;
  Firmware firmware;
  const Session* session = nullptr;
  std::shared_ptr<const AccessorySession::Events> events;
  bool unplugged = false;
  bool stepped = false;
  bool pacing = false;
  std::uint64_t pacingRun = 0;
  Faults faults;
  Random garbage;
  std::size_t framesSent = 0;
  std::array<std::size_t, 256> commandCounts{};
  std::deque<ReceivedCommand> log;
};

class Camera::Session final : public AccessorySession {
 public:
  explicit Session(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~Session() override { Session::close(); }

  void open(Events events) override {
    replace([&] { return !state_->unplugged; }, this, std::make_shared<const Events>(std::move(events)));
  }

  void close() override {
    replace([&] { return isOpen(); }, nullptr, nullptr);
  }

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    return state_->locked(
        [&] { return isOpen() ? std::optional(state_->outbox.read(buffer)) : std::nullopt; });
  }

  std::optional<std::size_t> write(std::span<const std::uint8_t> bytes) override {
    std::optional<std::size_t> written;
    state_->update([&] {
      if (!isOpen()) return;
      const Faults& faults = state_->faults;
      if (faults.writeSize > 0) bytes = bytes.first(std::min(bytes.size(), faults.writeSize));
      if (faults.outputFull) bytes = {};
      if (state_->receive(bytes)) written = bytes.size();
    });
    return written;
  }

 private:
  bool isOpen() const { return state_->session == this; }

  /// Hands the camera to another session, or to none, if that is allowed.
  template <typename Allowed>
  void replace(Allowed allowed, const Session* successor, std::shared_ptr<const Events> events) {
    state_->update([&] {
      if (!allowed()) return;
      state_->endSession();
      state_->session = successor;
      state_->events = std::move(events);
    });
  }

  const std::shared_ptr<State> state_;
};

Camera::Camera(std::uint32_t seed) : state_(std::make_shared<State>(seed)) {}

Camera::~Camera() {
  state_->update([&] { state_->losePower(); });
}

std::shared_ptr<Camera> Camera::make(std::uint32_t seed) {
  std::shared_ptr<Camera> camera(new Camera(seed));
  camera->state_->owner = camera;
  return camera;
}

void Camera::plugIn() {
  state_->locked([&] { state_->unplugged = false; });
  accessories::connect(shared_from_this());
}

void Camera::unplug() {
  state_->update([&] { state_->losePower(); });
  accessories::disconnect(shared_from_this());
}

Sensor& Camera::sensor() {
  return state_->sensor;
}

Flash& Camera::flash() {
  return state_->firmware.flash();
}

std::string Camera::serialNumber() const {
  return state_->firmware.serialNumber();
}

std::string Camera::partNumber() const {
  return Firmware::kPartNumber;
}

bool Camera::isSessionOpen() const {
  return state_->locked([&] { return state_->session != nullptr; });
}

bool Camera::isStreaming() const {
  return state_->locked([&] { return state_->firmware.isStreaming(); });
}

std::uint16_t Camera::gpio() const {
  return state_->locked([&] { return state_->firmware.gpio(); });
}

void Camera::setStepped(bool stepped) {
  state_->update([&] { state_->stepped = stepped; });
}

Data Camera::step() {
  return state_->step();
}

bool Camera::sendFrame(const Data& frame) {
  bool sent = false;
  state_->update([&] { sent = state_->send(frame); });
  return sent;
}

std::size_t Camera::framesSent() const {
  return state_->locked([&] { return state_->framesSent; });
}

std::size_t Camera::commandCount() const {
  const auto& counts = state_->commandCounts;
  return state_->locked([&] { return std::reduce(counts.begin(), counts.end()); });
}

std::size_t Camera::commandCount(Command command) const {
  return state_->locked([&] { return state_->commandCounts[static_cast<std::uint8_t>(command)]; });
}

std::vector<ReceivedCommand> Camera::takeCommands() {
  auto log = state_->locked([&] { return std::exchange(state_->log, {}); });
  return {std::make_move_iterator(log.begin()), std::make_move_iterator(log.end())};
}

void Camera::inject(const Fault& fault) {
  if (fault.count > 0) state_->locked([&] { state_->faults.commands.push_back(fault); });
}

void Camera::setOutputFull(bool full) {
  state_->update([&] { state_->faults.outputFull = full; });
}

void Camera::cutWrites(std::size_t size) {
  state_->locked([&] { state_->faults.writeSize = size; });
}

void Camera::cutReads(std::vector<std::size_t> sizes) {
  state_->locked([&] { state_->outbox.cutReads(std::move(sizes)); });
}

void Camera::setSessionsRefused(bool refused) {
  state_->locked([&] { state_->faults.sessionsRefused = refused; });
}

void Camera::sendGarbage(std::size_t size) {
  Bytes bytes(size);
  state_->locked([&] {
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(state_->garbage.next());
  });
  std::replace(bytes.begin(), bytes.end(), kHeaderSize, std::uint8_t{0});
  sendBytes(bytes);
}

void Camera::sendBytes(std::span<const std::uint8_t> bytes) {
  state_->update([&] {
    if (state_->session != nullptr) state_->outbox.sendAlone({bytes.begin(), bytes.end()});
  });
}

void Camera::breakFrames(std::size_t count) {
  state_->locked([&] { state_->faults.framesToBreak = count; });
}

void Camera::clearFaults() {
  state_->update([&] {
    state_->faults = {};
    state_->outbox.cutReads({});
  });
}

std::vector<std::string> Camera::protocolStrings() const {
  return {kProtocolString};
}

std::shared_ptr<AccessorySession> Camera::makeSession(const std::string& protocolString) {
  const bool refused = state_->locked([&] { return state_->unplugged || state_->faults.sessionsRefused; });
  if (refused || protocolString != kProtocolString) return nullptr;
  return std::make_shared<Session>(state_);
}

}  // namespace talov7::sim
